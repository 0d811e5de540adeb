#include "server/campaign_http_server.h"

#include "core/services/storage_files.h"
#include "core/util/log.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>

namespace talevar::server {

namespace {

using Clock = std::chrono::steady_clock;

// httplib handles each request on one pool thread, from routing to the logger call.
thread_local std::optional<Clock::time_point> t_requestStart;

// Request paths are decoded text from outside: keep every log line one line.
QString printable(const std::string& text) {
    QString out;
    for (const QChar c : QString::fromUtf8(text))
        out += c.category() == QChar::Other_Control ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'))
                                                     : QString(c);
    return out;
}

// Streams the bytes straight from the (shared, never changed) buffer: a package is sent without
// copying it for every download.
void sendBytes(httplib::Response& response, const QByteArray& bytes, const char* contentType) {
    response.set_content_provider(static_cast<std::size_t>(bytes.size()), contentType,
                                  [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      const auto size = static_cast<std::size_t>(bytes.size());
                                      if (offset < size)
                                          sink.write(bytes.constData() + offset, std::min(length, size - offset));
                                      return true;
                                  });
}

void notFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("Not found\n", "text/plain; charset=utf-8");
}

} // namespace

CampaignHttpServer::CampaignHttpServer(CampaignStore& store)
    : m_store(store), m_server(std::make_unique<httplib::Server>()) {
    addRoutes();
}

CampaignHttpServer::~CampaignHttpServer() = default;

void CampaignHttpServer::addRoutes() {
    httplib::Server& server = *m_server;
    server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
        t_requestStart = Clock::now();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
        double milliseconds = 0;
        if (t_requestStart)
            milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - *t_requestStart).count();
        t_requestStart.reset();
        const std::size_t bytes = response.body.empty() ? response.content_length_ : response.body.size();
        // One multi-argument arg(): a "%1" in the request path is never taken for a placeholder.
        logLine(QStringLiteral("%1 %2 %3 %4 %5 %6ms")
                    .arg(printable(request.remote_addr), printable(request.method), printable(request.path),
                         QString::number(response.status), QString::number(bytes),
                         QString::number(milliseconds, 'f', 1)));
    });
    server.set_exception_handler([](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
        QString text = QStringLiteral("unknown error");
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = QString::fromUtf8(e.what());
        } catch (...) {
        }
        logLine(QStringLiteral("error: %1: %2").arg(printable(request.path), text));
        response.status = 500;
        response.set_content("Internal server error\n", "text/plain; charset=utf-8");
    });

    server.Get("/api/v1/campaigns", [this](const httplib::Request&, httplib::Response& response) {
        response.set_content(CampaignStore::catalogue(m_store.scan()).toStdString(), kCatalogueContentType);
    });
    server.Get(R"(/packages/([^/]+)\.zip)", [this](const httplib::Request& request, httplib::Response& response) {
        const std::optional<StoreCampaign> campaign = m_store.find(QString::fromStdString(request.matches[1]));
        if (!campaign)
            return notFound(response);
        sendBytes(response, m_store.package(*campaign), "application/zip");
    });
    // Only a campaign's cover is served from its folder; every other name is a 404, so no
    // request path ever reaches the file system.
    server.Get(R"(/covers/([^/]+)/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        const std::optional<StoreCampaign> campaign = m_store.find(QString::fromStdString(request.matches[1]));
        const QString entryName = QString::fromStdString(request.matches[2]);
        if (!campaign || campaign->cover != entryName)
            return notFound(response);
        const PackageFile* file = campaign->file(entryName);
        if (!file)
            return notFound(response);
        sendBytes(response, detail::readWholeFile(file->filePath), contentTypeFor(entryName));
    });
}

int CampaignHttpServer::bind(const QString& host, int port) {
    const std::string address = host.toStdString();
    if (port == 0)
        return m_server->bind_to_any_port(address);
    return m_server->bind_to_port(address, port) ? port : -1;
}

bool CampaignHttpServer::serve() {
    return m_server->listen_after_bind();
}

void CampaignHttpServer::stop() {
    m_server->stop();
}

} // namespace talevar::server
