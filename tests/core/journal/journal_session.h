#pragma once

#include "core/journal/run_journal.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/game_controller.h"
#include "core/util/clock.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talevar::test {

// A documents folder with the journal fixtures installed as campaigns on disk ("vigil", and
// "strict", which forbids rewinding), a journal database in a folder of its own, and
// controllers that roll from a fixed run seed.
class JournalSession {
public:
    JournalSession() {
        setClockForTesting([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89)); });
        copyFolder(fixturePath(QStringLiteral("journal/vigil")), docs.campaignsDir() + QStringLiteral("/vigil"));
        copyFolder(fixturePath(QStringLiteral("journal/strict")), docs.campaignsDir() + QStringLiteral("/strict"));
    }
    ~JournalSession() { setClockForTesting({}); }

    QString journalPath() const { return data.path() + QStringLiteral("/journal.sqlite"); }

    std::unique_ptr<GameController> controller(std::uint64_t seed = 77) {
        auto c = std::make_unique<GameController>(campaigns, characters);
        c->setRunSeed(seed);
        c->setJournal(std::make_shared<RunJournal>(journalPath()));
        return c;
    }

    CampaignManifest campaign(const QString& key) const {
        for (const CampaignManifest& c : campaigns->loadAllInstalledCampaigns())
            if (c.campaignKey() == key)
                return c;
        ADD_FAILURE() << "no campaign " << key.toStdString();
        return {};
    }

    // The character as the library hands it over: from its file once saved.
    Protagonist hero() const {
        for (const Protagonist& p : characters->loadSavedUserCharacters())
            if (p.name == QLatin1String("Ada Vigil"))
                return p;
        Protagonist p;
        p.name = QStringLiteral("Ada Vigil");
        p.id = QStringLiteral("5a0c3f7e-0000-4000-8000-00000000a11a");
        p.health = {40, 40};
        p.energy = {6, 6};
        p.attributes.dexterity = 14;
        p.skills.stealth = 1;
        return p;
    }

    bool start(GameController& c, const QString& key = QStringLiteral("vigil")) {
        const CampaignManifest m = campaign(key);
        return c.startCampaignWithCharacter(m, m.chapters.first(), hero());
    }

    static Choice choice(const GameController& c, const QString& id) {
        for (const Choice& ch : c.state().allCurrentChoices)
            if (ch.id == id)
                return ch;
        ADD_FAILURE() << "no choice " << id.toStdString() << " at " << c.state().currentNodeId.toStdString();
        return {};
    }

    QByteArray savedFile() const {
        return readFile(docs.charactersDir() + QLatin1Char('/') +
                        CharacterStorageService::baseName(QStringLiteral("Ada Vigil")) + QStringLiteral(".json"));
    }

    TempDocuments docs;
    QTemporaryDir data;
    AssetBundlePtr bundle = std::make_shared<FolderAssetBundle>(fixturePath(QStringLiteral("controller")));
    // The services keep their journal in `data`, as the application keeps it in its data folder.
    std::shared_ptr<CampaignStorageService> campaigns =
        std::make_shared<CampaignStorageService>(bundle, DataPaths::at(docs.path(), data.path()));
    std::shared_ptr<CharacterStorageService> characters = std::make_shared<CharacterStorageService>(campaigns);
};

} // namespace talevar::test
