// Installing a campaign from a package file on disk: what the file says before anything is
// written, the install itself, and the store's hostile packages replayed through a file.
#include "core/services/campaign_folder_name.h"
#include "core/services/campaign_package_file.h"
#include "core/services/campaign_storage_service.h"

#include "support/store_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Each test gets a fresh documents folder, downloads folder and temporary folder. The order of the
// members matters: they are made from top to bottom and destroyed in reverse, so the temporary
// folder is given up first.
class PackageFileTest : public ::testing::Test {
protected:
    void SetUp() override { campaignsDir = docs.campaignsDir(); }

    // Writes `zip` as `name` in a downloads folder beside the documents folder.
    QString put(const QString& name, const QByteArray& zip) {
        const QString path = downloads.path() + QLatin1Char('/') + name;
        EXPECT_TRUE(writeFile(path, zip));
        return path;
    }

    TempDocuments docs;
    QTemporaryDir downloads;
    TempFolderScope temp; // made last: what an install leaves in the temporary folder shows here
    QString campaignsDir;
};

TEST_F(PackageFileTest, AGoodPackageTellsWhatItIsThenInstallsAndIsListed) {
    const QString path = put(QStringLiteral("tale.talevar"), campaignPackage(QStringLiteral("tale"), QStringLiteral("A Tale")));
    // Reading and installing are separate steps: the manifest, slug and size are available here
    // while the campaigns folder is still untouched.
    const CampaignPackageFile file = CampaignPackageFile::read(path, campaignsDir);
    EXPECT_EQ(file.manifest().title, QStringLiteral("A Tale"));
    EXPECT_EQ(file.manifest().author, QStringLiteral("Test Author"));
    EXPECT_EQ(file.manifest().chapters.size(), 1);
    EXPECT_EQ(file.slug, QStringLiteral("tale"));
    // The size of the package file itself, not of its unpacked contents.
    EXPECT_EQ(file.fileBytes, QFileInfo(path).size());
    EXPECT_FALSE(file.replacesInstalled);
    EXPECT_FALSE(QFileInfo::exists(campaignsDir + QStringLiteral("/tale"))) << "reading wrote something";

    file.install(campaignsDir);
    bool listed = false;
    // The storage service is given no path, so this also shows that the package was installed
    // where the library looks for campaigns.
    for (const CampaignManifest& c : CampaignStorageService(nullptr).loadAllInstalledCampaigns())
        listed |= c.slug == QLatin1String("tale") && c.title == QLatin1String("A Tale");
    EXPECT_TRUE(listed);
    EXPECT_TRUE(QFileInfo::exists(path)) << "the package file is the reader's; it stays";
    EXPECT_TRUE(temp.entries().isEmpty()) << temp.entries().join(' ').toStdString();

    // Needs a new read: the flag in `file` was set before the install.
    EXPECT_TRUE(CampaignPackageFile::read(path, campaignsDir).replacesInstalled);
}

TEST_F(PackageFileTest, OnlyTalevarAndZipFilesArePackages) {
    // The same valid package goes under every name, so the name alone decides. Case doesn't
    // matter, but the ending must come last and have its dot: "f.talevar.txt" and plain "talevar"
    // are both refused.
    const QByteArray zip = campaignPackage(QStringLiteral("tale"), QStringLiteral("A Tale"));
    const struct {
        const char* name;
        bool package;
    } cases[] = {
        {"a.talevar", true}, {"b.zip", true},       {"C.TALEVAR", true},       {"d.Zip", true},
        {"e.tar", false},    {"no-extension", false}, {"f.talevar.txt", false}, {"talevar", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = put(QString::fromUtf8(c.name), zip);
        EXPECT_EQ(isCampaignPackageFileName(path), c.package);
        if (c.package) {
            EXPECT_NO_THROW(CampaignPackageFile::read(path, campaignsDir));
        } else {
            try {
                CampaignPackageFile::read(path, campaignsDir);
                // Reached only when read() returns without throwing, which would otherwise pass
                // unnoticed.
                ADD_FAILURE() << "read";
            } catch (const PackageError& e) {
                // The message gives the bare file name, without its folder.
                EXPECT_EQ(e.message(), QString::fromUtf8(c.name) +
                                           QStringLiteral(" is not a campaign package: a package's name ends in "
                                                          ".talevar or .zip."));
            }
        }
    }
}

TEST_F(PackageFileTest, ASlugThatNamesNoFolderIsRefused) {
    // A slug that climbs out of the folder, a manifest with neither slug nor id, and an id that
    // starts with a dot.
    for (const char* manifest : {R"({"slug":"../up","title":"Up"})", R"({"title":"Nameless"})", R"({"id":".hidden"})"}) {
        SCOPED_TRACE(manifest);
        const QString path = put(QStringLiteral("odd.talevar"), makeZip({{QStringLiteral("campaign.json"), manifest}}));
        try {
            CampaignPackageFile::read(path, campaignsDir);
            ADD_FAILURE() << "read";
        } catch (const PackageError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Invalid campaign slug"))) << e.message().toStdString();
        }
    }
    // Looks at the whole documents folder, because "../up" would land beside the campaigns folder
    // and not in it.
    EXPECT_TRUE(folderSnapshot(docs.path()).isEmpty());
}

TEST_F(PackageFileTest, TheStoresHostilePackagesThroughAFileInstallNothingAndLeaveNothing) {
    // Installs a good campaign first, so that there is something a bad package could damage.
    CampaignPackageFile::read(put(QStringLiteral("keep.talevar"), campaignPackage(QStringLiteral("keep"), QStringLiteral("Keep"))),
                              campaignsDir)
        .install(campaignsDir);
    ASSERT_TRUE(writeFile(campaignsDir + QStringLiteral("/keep/notes.txt"), "mine"));
    // Taken once for all rounds: as no package may change anything, each round starts from this
    // same state.
    const QMap<QString, QByteArray> before = folderSnapshot(campaignsDir);

    for (const HostilePackage& c : hostilePackages()) {
        SCOPED_TRACE(c.name);
        const QString path = put(QStringLiteral("hostile.talevar"), c.zip);
        // Stays empty if nothing is thrown, so a package that installs also fails the comparison
        // of messages.
        QString error;
        try {
            // Either call may throw: some packages can be refused on reading, others not until the
            // install.
            CampaignPackageFile::read(path, campaignsDir).install(campaignsDir);
        } catch (const PackageError& e) {
            error = e.message();
        }
        const QString expected = QString::fromUtf8(c.message);
        // An expected message that ends in three dots is a prefix: "Bad entry..." would match any
        // error that starts with "Bad entry".
        if (expected.endsWith(QLatin1String("...")))
            EXPECT_TRUE(error.startsWith(expected.chopped(3))) << error.toStdString();
        else
            EXPECT_EQ(error, expected);
        EXPECT_EQ(folderSnapshot(campaignsDir), before);
        EXPECT_TRUE(temp.entries().isEmpty()) << temp.entries().join(' ').toStdString();
    }
}

} // namespace
} // namespace talevar::test
