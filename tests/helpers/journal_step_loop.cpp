// Plays the journal fixture's campaign step after step, with a journal, until it is killed, for
// the journal crash-safety test. Arguments: the campaigns' bundle folder, the journal database.
// The documents folder comes from TALEVAR_DOCUMENTS_DIR, with the campaign installed there.
// Resumes the saved run, prints "ready <moves>" once and then the moves after each step whose
// progress and journal entry were written, flushed at once.
#include "core/journal/run_journal.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"

#include <QCoreApplication>

#include <cstdio>

using namespace talevar;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: journal_step_loop BUNDLE JOURNAL\n");
        return 2;
    }
    auto bundle = std::make_shared<FolderAssetBundle>(QString::fromLocal8Bit(argv[1]));
    auto campaigns = std::make_shared<CampaignStorageService>(bundle);
    auto characters = std::make_shared<CharacterStorageService>(bundle);
    GameController controller(campaigns, characters);
    controller.setJournal(std::make_shared<RunJournal>(QString::fromLocal8Bit(argv[2])));
    QObject::connect(&controller, &GameController::saveFailed,
                     [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); });

    std::optional<CampaignManifest> vigil;
    for (const CampaignManifest& c : campaigns->loadAllInstalledCampaigns())
        if (c.campaignKey() == QLatin1String("vigil"))
            vigil = c;
    if (!vigil) {
        std::fprintf(stderr, "no campaign vigil\n");
        return 2;
    }
    Protagonist hero;
    hero.name = QStringLiteral("Loop Walker");
    for (const Protagonist& p : characters->loadSavedUserCharacters())
        if (p.name == hero.name)
            hero = p;
    if (!controller.startCampaignWithCharacter(*vigil, vigil->chapters.first(), hero))
        return 2;
    std::printf("ready %d\n", controller.state().moves);
    std::fflush(stdout);
    for (;;) {
        const GameState& s = controller.state();
        QString next = QStringLiteral("back");
        if (s.currentNodeId == QLatin1String("gate"))
            next = QStringLiteral("enter");
        else if (s.currentNodeId == QLatin1String("hall"))
            next = s.moves % 3 == 0 ? QStringLiteral("walk") : QStringLiteral("search");
        for (const Choice& choice : s.allCurrentChoices)
            if (choice.id == next) {
                controller.makeChoice(choice);
                break;
            }
        controller.waitForSaves();
        std::printf("%d\n", controller.state().moves);
        std::fflush(stdout);
    }
}
