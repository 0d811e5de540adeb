// Campaign packages dropped on the main window: the confirmation and its texts, the install it
// leads to, the replace case, and drags that carry no package.
#include "app/game_engine_app.h"
#include "core/services/campaign_package_file.h"
#include "support/store_support.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/snack_bar.h"
#include "ui/views/story_fixture.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// Drags `urls` over the window and drops them; whether the window took the drag.
bool dropOn(GameEngineApp& window, const QList<QUrl>& urls) {
    // Both events keep only a pointer to this object, so it has to outlive the two sendEvent()
    // calls.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = window.rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A real drag delivers no drop to a window that refused it on entry, so the helper stops here
    // too.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// Null while no confirmation is open, which the tests also use to see that it has gone or never
// came.
ConfirmDialog* confirmation(GameEngineApp& window) {
    return window.findChild<ConfirmDialog*>(QStringLiteral("packageFileConfirmation"));
}

class PackageFileDrop : public ::testing::Test {
protected:
    void SetUp() override {
        package = downloads.path() + QStringLiteral("/road.talevar");
        ASSERT_TRUE(writeFile(package, campaignPackage(QStringLiteral("road"), QStringLiteral("The Road"))));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QString installedFolder() const { return fixture.docs.campaignsDir() + QStringLiteral("/road"); }

    StoryFixture fixture;
    // Built on the fixture's context, so it must stay declared after the fixture: members are
    // destroyed in reverse order and the window goes first.
    GameEngineApp window{fixture.ctx};
    QTemporaryDir downloads;
    QString package;
};

TEST_F(PackageFileDrop, ADroppedPackageIsConfirmedThenInstalled) {
    ASSERT_TRUE(dropOn(window, {QUrl::fromLocalFile(package)}));
    ConfirmDialog* dialog = confirmation(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Install Campaign"));
    // The byte count is read from the file itself, so the expected text holds whatever size the
    // package comes out at.
    EXPECT_EQ(dialog->textLabel()->text(),
              QStringLiteral("\"The Road\" by Test Author\n1 chapter • %1 bytes").arg(QFileInfo(package).size()));
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Install"));
    EXPECT_FALSE(QFileInfo::exists(installedFolder())) << "installed before the reader said so";
    // With TALEVAR_SCREENSHOT_DIR set, the confirmation is saved as a picture to look at.
    if (const QString folder = qEnvironmentVariable("TALEVAR_SCREENSHOT_DIR"); !folder.isEmpty())
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/install_confirmation.png")));

    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The install is awaited by its result on disk, up to ten seconds, since the click may return
    // before the files are there.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(installedFolder() + QStringLiteral("/chapter_01/story.json")), 10000);
    // Waited for separately, because the story file can exist before the message is shown.
    QTRY_VERIFY(window.findChild<SnackBar*>(QStringLiteral("snackBar")) != nullptr);
    EXPECT_EQ(window.findChild<SnackBar*>(QStringLiteral("snackBar"))->text(), QStringLiteral("Installed \"The Road\""));
}

TEST_F(PackageFileDrop, APackageOfAnInstalledCampaignSaysItReplacesItAndCancelLeavesItAlone) {
    // Installed straight through the package reader, without the window, so the drop below is the
    // first thing the window sees of this campaign.
    CampaignPackageFile::read(package, fixture.docs.campaignsDir()).install(fixture.docs.campaignsDir());
    // A file the package does not bring: if cancelling replaced the folder after all, the
    // snapshots would differ by it.
    ASSERT_TRUE(writeFile(installedFolder() + QStringLiteral("/notes.txt"), "mine"));
    const QMap<QString, QByteArray> before = folderSnapshot(fixture.docs.campaignsDir());

    ASSERT_TRUE(dropOn(window, {QUrl::fromLocalFile(package)}));
    ConfirmDialog* dialog = confirmation(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Replace Campaign"));
    // Only the ending is compared; the warning is added after a blank line to the text before it.
    EXPECT_TRUE(dialog->textLabel()->text().endsWith(
        QStringLiteral("\n\nThis replaces the installed campaign in \"road\". Progress and journals are kept.")))
        << dialog->textLabel()->text().toStdString();
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Replace"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    QTRY_COMPARE(confirmation(window), nullptr);
    // That nothing happens cannot be polled for, so an install started by mistake gets 200 ms to
    // touch the folder before it is compared.
    QTest::qWait(200);
    EXPECT_EQ(folderSnapshot(fixture.docs.campaignsDir()), before);
}

TEST_F(PackageFileDrop, DragsWithoutPackagesAreRefusedAndABadPackageSaysWhy) {
    const QString notes = downloads.path() + QStringLiteral("/notes.txt");
    ASSERT_TRUE(writeFile(notes, "text"));
    EXPECT_FALSE(dropOn(window, {QUrl::fromLocalFile(notes)}));
    // One file that is no package is enough to refuse the whole drag, even beside a good one.
    EXPECT_FALSE(dropOn(window, {QUrl::fromLocalFile(package), QUrl::fromLocalFile(notes)}));
    // The name ends like a package, but the address is not a local file.
    EXPECT_FALSE(dropOn(window, {QUrl(QStringLiteral("https://example.org/road.talevar"))}));
    EXPECT_EQ(confirmation(window), nullptr);

    const QString broken = downloads.path() + QStringLiteral("/broken.zip");
    // The name is acceptable, so the drag is taken; the contents fail only when the package is
    // read.
    ASSERT_TRUE(writeFile(broken, "not a zip"));
    ASSERT_TRUE(dropOn(window, {QUrl::fromLocalFile(broken)}));
    EXPECT_EQ(confirmation(window), nullptr);
    // Looked up with no wait: the error has to be on screen by the time the drop event returns.
    auto* snack = window.findChild<SnackBar*>(QStringLiteral("snackBar"));
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Error: Not a zip archive"));
}

} // namespace
} // namespace talevar::test
