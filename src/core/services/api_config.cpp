/*
 * Works out server addresses and display labels from the environment and two pieces of process
 * state: the production switch and an optional development address. Base address and server label
 * branch on the same switch, so both describe the same server. Nothing is cached: each call
 * computes its result anew, so a changed switch or override shows at the next call.
 */
#include "core/services/api_config.h"

#include <QSysInfo>
#include <QUrl>

namespace talevar {

namespace {

bool g_useProduction = false;
QString g_developmentOverride;

QString withoutTrailingSlashes(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString hostAndPort(const QString& url) {
    const QUrl parsed(url);
    if (parsed.port() < 0)
        return parsed.host();
    return parsed.host() + QLatin1Char(':') + QString::number(parsed.port());
}

} // namespace

bool ApiConfig::useProductionServer() {
    return g_useProduction;
}

void ApiConfig::setUseProductionServer(bool production) {
    g_useProduction = production;
}

QString ApiConfig::productionBaseUrl() {
    // Trimming comes before the empty check, so a variable holding only spaces counts as unset.
    const QString configured = qEnvironmentVariable("TALEVAR_STORE_URL").trimmed();
    return withoutTrailingSlashes(configured.isEmpty() ? QString::fromLatin1(kProductionOrigin) : configured);
}

QString ApiConfig::developmentBaseUrl() {
    return g_developmentOverride.isEmpty() ? QString::fromLatin1(kDevelopmentOrigin) : g_developmentOverride;
}

void ApiConfig::setDevelopmentBaseUrl(const QString& url) {
    // A text of only spaces or slashes shrinks to empty here and so restores the default.
    g_developmentOverride = withoutTrailingSlashes(url.trimmed());
}

QString ApiConfig::baseUrl() {
    return g_useProduction ? productionBaseUrl() : developmentBaseUrl();
}

QString ApiConfig::productionLabel() {
    return QUrl(productionBaseUrl()).host();
}

QString ApiConfig::developmentLabel() {
    if (!g_developmentOverride.isEmpty())
        return hostAndPort(g_developmentOverride);
    return QSysInfo::machineHostName() + QLatin1Char(':') + QString::number(kDevelopmentPort);
}

QString ApiConfig::serverLabel() {
    return g_useProduction ? productionLabel() : developmentLabel();
}

QString ApiConfig::resolveAssetUrl(const QString& reference) {
    if (reference.startsWith(QLatin1String("http://")) || reference.startsWith(QLatin1String("https://")))
        return reference;
    if (reference.startsWith(QLatin1Char('/')))
        return baseUrl() + reference;
    return baseUrl() + QLatin1Char('/') + reference;
}

} // namespace talevar
