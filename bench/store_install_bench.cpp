// Installing a 50 MB campaign package through the store client (download from a server on
// 127.0.0.1, validation, unpacking into a staging folder, move into place) against
// `unzip -q` of the same file, in one run: the ratio of the medians must stay at or below
// 1.2, and the install's peak memory at or below 64 MiB above the process's idle.
// Exit status 0 when both hold.
#include "core/services/api_config.h"
#include "core/services/campaign_storage_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include <httplib.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace talevar;

constexpr int kRuns = 5;
// 40 pictures of 1200 * 1024 = 1 228 800 bytes come to 49 152 000 bytes. Changing either figure
// changes the size of the package on which both the time and the memory target are judged.
constexpr int kPictures = 40;
constexpr qsizetype kPictureBytes = 1200 * 1024;
constexpr double kMaxRatio = 1.2;
constexpr double kMaxExtraMiB = 64.0;

// Pictures do not compress; text does. Together about 50 MB.
QByteArray noise(qsizetype size, quint64 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // A xorshift state of 0 would stay 0 and fill the picture with zeros, which compress to almost
    // nothing. The + 1 makes seed 0 start from 1. The other seeds used here, 1 to 39, start from
    // values of their own, so no picture repeats another, and the same seed gives the same bytes
    // in every run.
    quint64 x = seed * 0x9E3779B97F4A7C15ull + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        bytes[i] = static_cast<char>(x);
    }
    return bytes;
}

bool writePackage(const QString& path) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return false;
    // libzip does not copy these buffers: the last argument of zip_source_buffer, 0, leaves them
    // with the caller, and they are read only when zip_close writes the archive. They therefore
    // have to live until the return expression has been evaluated, which is why they are kept here
    // and not inside add.
    std::vector<QByteArray> contents;
    contents.reserve(kPictures + 3);
    auto add = [&](const QString& name, QByteArray bytes) {
        contents.push_back(std::move(bytes));
        zip_source_t* source = zip_source_buffer(archive, contents.back().constData(), contents.back().size(), 0);
        return zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) >= 0;
    };
    bool ok = add(QStringLiteral("campaign.json"),
                  R"({"id":"bench","slug":"bench","title":"Bench","chapters":[{"id":"c1","number":1,"title":"One"}]})");
    QByteArray story = R"({"starting_node":"n0","nodes":{)";
    for (int i = 0; i < 20000; ++i)
        story += QStringLiteral(R"("n%1":{"id":"n%1","text":"Room %1 of the long hall.","choices":[]},)").arg(i).toUtf8();
    // Every room is written with a comma after it. The last one has to go, or the story would not
    // be valid JSON; the two braces then close "nodes" and the whole object.
    story.chop(1);
    story += "}}";
    ok = ok && add(QStringLiteral("chapter_01/story.json"), story);
    for (int i = 0; i < kPictures; ++i)
        ok = ok && add(QStringLiteral("chapter_01/scene_%1.jpg").arg(i), noise(kPictureBytes, i));
    // zip_close comes first in the expression so that it runs even after a failed add. It does the
    // compressing and writing, so a full disk shows up here and not in add.
    return zip_close(archive) == 0 && ok;
}

// Takes a copy, so sorting leaves the caller's order alone. Needs at least one value; five give
// the third smallest, and an even count would give the upper of the two middle ones.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
double statusMiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The colon makes the whole key match, not just its beginning. std::stod skips the blanks
    // after it and stops at the unit, so "VmRSS:  204800 kB" gives 200.0. A key that is not found
    // gives -1.
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stod(line.substr(prefix.size())) / 1024.0;
    return -1.0;
}

// Lets VmHWM start again from the current resident size.
bool resetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    const QString zipPath = work.filePath(QStringLiteral("package.zip"));
    if (!writePackage(zipPath)) {
        std::fprintf(stderr, "cannot write the package\n");
        return 2;
    }
    const qint64 zipSize = QFileInfo(zipPath).size();

    // The server streams the file from disk, so it adds nothing to the memory measured here.
    httplib::Server server;
    const std::string file = QFile::encodeName(zipPath).toStdString();
    server.Get("/package.zip", [file, zipSize](const httplib::Request&, httplib::Response& res) {
        // Each request opens the file for itself. The shared pointer keeps the stream open after
        // this handler returns, since httplib calls the provider later, once per piece: at most
        // 256 KiB from the given offset, until zipSize bytes are sent.
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        res.set_content_provider(static_cast<size_t>(zipSize), "application/zip",
                                 [in](size_t offset, size_t length, httplib::DataSink& sink) {
                                     std::vector<char> buffer(std::min<size_t>(length, 256 * 1024));
                                     in->seekg(static_cast<std::streamoff>(offset));
                                     in->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                     sink.write(buffer.data(), static_cast<size_t>(in->gcount()));
                                     return true;
                                 });
    });
    // Bound before the thread starts, because the system picks the port and the base URL below
    // needs it.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listener([&server] { server.listen_after_bind(); });
    ApiConfig::setDevelopmentBaseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    qputenv("TALEVAR_DOCUMENTS_DIR", work.filePath(QStringLiteral("docs")).toUtf8());

    const CampaignStorageService storage(nullptr);
    QNetworkAccessManager network;
    // Has to be the folder the service installs into under the variable set above, since the timed
    // loop deletes each run's campaign from here.
    const QString campaigns = work.filePath(QStringLiteral("docs/Talevar/campaigns"));

    auto install = [&](const QString& slug) {
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QString error;
        // The job has to finish from within the event loop: a signal sent before the two connects
        // below would be missed, and exec would never return.
        CampaignInstall* job = storage.downloadAndInstallCampaign(network, slug, QStringLiteral("/package.zip"));
        QObject::connect(job, &CampaignInstall::succeeded, &loop, &QEventLoop::quit);
        QObject::connect(job, &CampaignInstall::failed, &loop, [&](const QString& message) {
            error = message;
            loop.quit();
        });
        loop.exec();
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (!error.isEmpty()) {
            std::fprintf(stderr, "install failed: %s\n", qPrintable(error));
            // Status 2 means that nothing could be measured, as opposed to 1 for a missed target.
            // std::exit does not unwind main, so the listener thread, still joinable, is not
            // destroyed, which would end in std::terminate.
            std::exit(2);
        }
        return seconds;
    };
    auto unzip = [&](const QString& folder) {
        QElapsedTimer clock;
        clock.start();
        // -o overwrites without asking, as a prompt would leave the run waiting for an answer. The
        // time includes starting the unzip process.
        const int status = QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), zipPath,
                                                                      QStringLiteral("-d"), folder});
        const double seconds = clock.nsecsElapsed() / 1e9;
        if (status != 0) {
            std::fprintf(stderr, "unzip failed (%d); is the unzip package installed?\n", status);
            std::exit(2);
        }
        return seconds;
    };

    // Memory first, while nothing has run: freed memory that the allocator keeps would
    // otherwise count as idle.
    const double idle = statusMiB("VmRSS");
    // Building the package held some 49 MB of pictures in this process. Without the reset that
    // earlier peak would still be in VmHWM and be counted as the install's.
    const bool peakReset = resetPeak();
    install(QStringLiteral("memory"));
    const double peak = statusMiB("VmHWM");
    const double extra = peak - idle;

    // First runs load libraries and start threads; they are not timed.
    install(QStringLiteral("warm"));
    unzip(work.filePath(QStringLiteral("unzip-warm")));

    std::vector<double> installs;
    std::vector<double> unzips;
    for (int run = 0; run < kRuns; ++run) {
        // The two sides alternate, so a slow spell of the machine tends to touch both. Each run
        // has a slug and a folder of its own, and both are deleted outside the clocks, which keeps
        // the disk from filling up with copies.
        installs.push_back(install(QStringLiteral("run%1").arg(run)));
        const QString folder = work.filePath(QStringLiteral("unzip-%1").arg(run));
        unzips.push_back(unzip(folder));
        QDir(campaigns + QStringLiteral("/run%1").arg(run)).removeRecursively();
        QDir(folder).removeRecursively();
    }

    // stop makes listen_after_bind return; without it join would wait forever.
    server.stop();
    listener.join();

    const double ratio = median(installs) / median(unzips);
    std::printf("package: %.1f MB in %d files\n", zipSize / 1e6, kPictures + 2);
    std::printf("install (median of %d): %.3f s\n", kRuns, median(installs));
    std::printf("unzip -q (median of %d): %.3f s\n", kRuns, median(unzips));
    std::printf("ratio install / unzip: %.2f (at most %.1f)\n", ratio, kMaxRatio);
    std::printf("memory: idle %.1f MiB, install peak %.1f MiB, extra %.1f MiB (at most %.0f)%s\n", idle, peak, extra,
                kMaxExtraMiB, peakReset ? "" : " [peak could not be reset: extra is an upper bound]");
    // Both limits are inclusive and compared unrounded: a ratio of 1.204 is printed as 1.20 but
    // still gives status 1.
    return ratio <= kMaxRatio && extra <= kMaxExtraMiB ? 0 : 1;
}
