#pragma once

#include "server/campaign_store.h"

#include <QString>

#include <memory>

namespace talevar::server {

// How long and how many: what one client may hold of the server.
struct ServerLimits {
    int headTimeoutSeconds = 10;  // a request's head (or the pause before the next on a kept connection) in total
    int sendTimeoutSeconds = 60;  // a client that reads nothing for this long is cut off; the store client waits 60 s
    int connectionsPerAddress = 32;
    int maxConnections = 1000;
};

// The store over HTTP: GET (and HEAD) /api/v1/campaigns, /packages/<slug>.zip,
// /packages/<slug>-<sha256>.zip and /covers/<slug>/<file>. Anything else, and any slug or file
// the store does not offer, is a 404. Connections are served by one event loop (libmicrohttpd),
// so a slow or silent client holds no thread; connections over the limits get a 503. Writes one
// access-log line per request. The store must outlive the server.
class CampaignHttpServer {
public:
    CampaignHttpServer(CampaignStore& store, ServerLimits limits = {});
    ~CampaignHttpServer();
    CampaignHttpServer(const CampaignHttpServer&) = delete;
    CampaignHttpServer& operator=(const CampaignHttpServer&) = delete;

    // Binds the address; port 0 takes any free port. Returns the bound port, or -1 with the
    // reason in `error`.
    int bind(const QString& host, int port, QString& error);
    // Serves until stop() is called from another thread; false when serving could not start.
    bool serve();
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace talevar::server
