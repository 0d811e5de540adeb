// Two instances of the application in one process, each over its own folders.
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace talevar;

namespace {

// Keeps the order and any duplicates of the input, so comparing the result with a one-element list
// also proves that nothing else was saved.
QStringList names(const QList<Protagonist>& characters) {
    QStringList result;
    for (const Protagonist& p : characters)
        result.append(p.name);
    return result;
}

// Bundled campaigns are skipped because both instances are given the same bundle. Only what lies
// in an instance's own folders can tell the two apart.
QStringList installedSlugs(const CampaignStorageService& storage) {
    QStringList result;
    for (const CampaignManifest& c : storage.loadAllInstalledCampaigns())
        if (!c.isBundled)
            result.append(c.slug);
    return result;
}

// A campaign installed on disk whose default character is named after it.
void installCampaign(const DataPaths& paths, const QString& slug) {
    // The campaigns path is dereferenced at once, so `paths` must yield one. The helper returns
    // void because ASSERT_TRUE can only be used in a function that does.
    const QString folder = *paths.campaigns() + QLatin1Char('/') + slug;
    // QString::arg fills every %1 at once, so "tarn" becomes the id, the slug and the title alike.
    // The chapter's path "one" has to match the folder its story is written to below.
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("/campaign.json"),
                                QStringLiteral(R"({"id":"%1","slug":"%1","title":"%1","chapters":)"
                                               R"([{"id":"one","number":1,"title":"One","path":"one"}]})")
                                    .arg(slug)
                                    .toUtf8()));
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("/one/story.json"),
                                R"({"starting_node":"gate","nodes":{"gate":{"text":"A gate.","choices":[]}}})"));
    // For "tarn" the default character is "Keeper of tarn". The table of cases below relies on
    // this wording to tell whose campaign a character came from.
    ASSERT_TRUE(test::writeFile(folder + QStringLiteral("/character.json"),
                                QStringLiteral(R"({"name":"Keeper of %1"})").arg(slug).toUtf8()));
}

// Gives each instance its own campaign, then saves a hero of the same name in both: the first by
// playing, the second directly through its storage. Each side is then read back and must show its
// own campaign, default character and copy of the hero, and none of the other's.
TEST(SeparateInstances, TwoDataPathsInOneProcessSeeNothingOfEachOther) {
    // The environment names a third folder, which neither instance may touch.
    const test::TempDocuments environment;
    QTemporaryDir folders;
    ASSERT_TRUE(folders.isValid());
    const auto bundle = std::make_shared<FolderAssetBundle>(test::fixturePath(QStringLiteral("controller")));
    const auto pathsOf = [&folders](const char* name) {
        const QString root = folders.filePath(QLatin1String(name));
        return DataPaths::at(root + QStringLiteral("/documents"), root + QStringLiteral("/data"));
    };
    // Both contexts share the bundle and differ only in their paths: "first" and "second" become
    // sibling roots, each with its own documents and data folder.
    AppContext first(bundle, pathsOf("first"));
    AppContext second(bundle, pathsOf("second"));

    installCampaign(first.paths(), QStringLiteral("tarn"));
    installCampaign(second.paths(), QStringLiteral("moor"));
    Protagonist hero;
    hero.name = QStringLiteral("Ila Stone");
    // The slug is asserted before playing, so that the checks on progress and last session below
    // are known to concern the installed campaign and not a bundled one.
    const CampaignManifest tarn = first.campaignStorage().loadAllInstalledCampaigns().first();
    ASSERT_EQ(tarn.slug, QStringLiteral("tarn"));
    ASSERT_TRUE(first.gameControllerProvider().startCampaignWithCharacter(tarn, tarn.chapters.first(), hero));
    // The checks below read the hero back from storage, so the controller's saves have to be
    // finished by then.
    first.gameControllerProvider().waitForSaves();
    // The same name saved by the second instance is another file.
    hero.level = 9;
    ASSERT_TRUE(second.characterStorage().saveCharacter(hero).ok());

    // `ctx` is a reference, so each row looks at the live context. The level tells the two copies
    // of Ila Stone apart: 9 was set only after the first instance had started with her, so the
    // first must still show 1.
    const struct {
        const char* name;
        AppContext& ctx;
        QString campaign;
        QString defaultHero;
        QString othersHero;
        int level;
        bool playedTarn;
    } cases[] = {
        {"first", first, QStringLiteral("tarn"), QStringLiteral("Keeper of tarn"), QStringLiteral("Keeper of moor"), 1, true},
        {"second", second, QStringLiteral("moor"), QStringLiteral("Keeper of moor"), QStringLiteral("Keeper of tarn"), 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CharacterStorageService& characters = c.ctx.characterStorage();
        EXPECT_EQ(installedSlugs(c.ctx.campaignStorage()), QStringList{c.campaign});
        const QStringList all = names(characters.loadAllCharacters());
        EXPECT_TRUE(all.contains(c.defaultHero)) << all.join(u',').toStdString();
        EXPECT_FALSE(all.contains(c.othersHero));
        const QList<Protagonist> saved = characters.loadSavedUserCharacters();
        ASSERT_EQ(names(saved), QStringList{QStringLiteral("Ila Stone")});
        EXPECT_EQ(saved.first().level, c.level);
        // Only the first instance started a campaign. The second merely saved a character, which
        // must bring neither progress nor a last session with it.
        EXPECT_EQ(saved.first().campaignProgress.contains(QStringLiteral("tarn")), c.playedTarn);
        EXPECT_EQ(characters.getLastSession().has_value(), c.playedTarn);
    }
    // Looked at last, so it covers the installing, playing, saving and loading of both instances.
    EXPECT_EQ(QDir(environment.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

} // namespace
