#pragma once

#include "server/campaign_store.h"

#include <QString>

#include <memory>

namespace httplib {
class Server;
}

namespace talevar::server {

// The store over HTTP: GET /api/v1/campaigns, /packages/<slug>.zip and /covers/<slug>/<file>.
// Anything else, and any slug or file the store does not offer, is a 404. Writes one access
// log line per request. The store must outlive the server.
class CampaignHttpServer {
public:
    explicit CampaignHttpServer(CampaignStore& store);
    ~CampaignHttpServer();
    CampaignHttpServer(const CampaignHttpServer&) = delete;
    CampaignHttpServer& operator=(const CampaignHttpServer&) = delete;

    // Binds the address; port 0 takes any free port. Returns the bound port, or -1 on failure.
    int bind(const QString& host, int port);
    // Serves until stop() is called from another thread; false when serving failed.
    bool serve();
    void stop();

private:
    void addRoutes();

    CampaignStore& m_store;
    std::unique_ptr<httplib::Server> m_server;
};

} // namespace talevar::server
