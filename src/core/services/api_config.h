#pragma once

#include <QString>

namespace talevar {

// Which campaign server the store talks to. One process-wide switch chooses between the
// production server and the development server on this machine; it lives in memory only, so
// every start begins on the development server. Used on the UI thread only.
class ApiConfig {
public:
    static constexpr int kDevelopmentPort = 8005;
    // The product's own store; TALEVAR_STORE_URL replaces it for people who host their own.
    static constexpr const char* kProductionOrigin = "https://store.talevar.app";
    static constexpr const char* kDevelopmentOrigin = "http://localhost:8005";

    static bool useProductionServer();
    static void setUseProductionServer(bool production);

    // TALEVAR_STORE_URL when set and not empty, else kProductionOrigin; never ends in "/".
    static QString productionBaseUrl();
    // kDevelopmentOrigin unless replaced (tests, talevar-cli --server); never ends in "/".
    static QString developmentBaseUrl();
    // Replaces the development address for this process; an empty text restores the default.
    static void setDevelopmentBaseUrl(const QString& url);

    // The base address every request and resolved reference uses now.
    static QString baseUrl();

    // "store.talevar.app": the production server's host name.
    static QString productionLabel();
    // This machine's host name followed by ":8005"; a replaced development address shows its
    // own host and port instead.
    static QString developmentLabel();
    // The label of the server selected now.
    static QString serverLabel();

    // A catalogue reference as a full URL: "http://" and "https://" references unchanged,
    // anything else appended to the current base address behind exactly one "/".
    static QString resolveAssetUrl(const QString& reference);
};

} // namespace talevar
