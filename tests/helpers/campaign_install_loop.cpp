// Installs campaign packages through CampaignInstaller for the install crash-safety tests, which
// kill it. Every line it prints is flushed at once.
//   step CAMPAIGNS_DIR SLUG PACKAGE N   installs PACKAGE as SLUG, printing each step's name as it
//                                       is reached, and kills itself with SIGKILL at step N (1 is
//                                       the first); prints "done" when the install ends first
//   sweep CAMPAIGNS_DIR N               the same for a sweep of the campaigns folder
//   loop CAMPAIGNS_DIR SLUG A B         installs the packages A and B in turn until it is killed:
//                                       B over a campaign titled "A", else A; prints "ready" once,
//                                       then "installed A" or "installed B" after each install
#include "core/json/json_reader.h"
#include "core/services/campaign_installer.h"
#include "helpers/install_step_names.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <exception>
#include <unistd.h>

namespace {

using namespace talevar;

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

CampaignInstaller::StepHook killAt(int n) {
    return [n, count = 0](InstallStep step) mutable {
        say(test::installStepName(step));
        if (++count == n)
            ::kill(::getpid(), SIGKILL);
    };
}

QString installedTitle(const QString& campaignFolder) {
    QFile manifest(campaignFolder + QStringLiteral("/campaign.json"));
    if (!manifest.open(QIODevice::ReadOnly))
        return QString();
    const Json json = json::parse(manifest.readAll());
    return json::ObjectReader(json, QString()).string("title", QString());
}

int run(const QStringList& args) {
    const QString mode = args.value(0);
    const QString dir = args.value(1);
    if (mode == QLatin1String("step") && args.size() == 5) {
        CampaignInstaller installer(dir);
        installer.setStepHook(killAt(args.at(4).toInt()));
        installer.install(args.at(3), args.at(2));
        say("done");
        return 0;
    }
    if (mode == QLatin1String("sweep") && args.size() == 3) {
        CampaignInstaller installer(dir);
        installer.setStepHook(killAt(args.at(2).toInt()));
        installer.sweep();
        say("done");
        return 0;
    }
    if (mode == QLatin1String("loop") && args.size() == 5) {
        const CampaignInstaller installer(dir);
        const QString slug = args.at(2);
        say("ready");
        for (;;) {
            const bool b = installedTitle(dir + QLatin1Char('/') + slug) == QLatin1String("A");
            installer.install(args.at(b ? 4 : 3), slug);
            say(b ? "installed B" : "installed A");
        }
    }
    std::fprintf(stderr, "usage: step DIR SLUG PACKAGE N | sweep DIR N | loop DIR SLUG A B\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments().mid(1));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
}
