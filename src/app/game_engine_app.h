#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QStringList>

namespace talevar {

class AppContext;
class DebugPanel;
class DesktopColorScheme;
class FindingsPanel;
class GameShell;
class PageStack;

// The main window: the campaign library (a PageStack holding CampaignSelectorView) while no
// game runs, the GameShell while GameState.isInGame is true, switching whenever the
// controller's snapshot flips that flag. Once its first frame is on screen it resumes the
// last session; an error from that shows in a snack bar and leaves the library up.
// F1 or ? opens the keyboard help over whatever screen is up, Ctrl+comma the settings. While a
// development folder is played, a findings panel docks below the story whenever its files have
// errors, the chapter reloads as its files change, and F12 opens the debug panel (in every
// campaign with --debug).
class GameEngineApp : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize kDefaultSize{1280, 860};

    explicit GameEngineApp(AppContext& ctx, QWidget* parent = nullptr);

    // The page shown now; exactly one of them is non-null.
    GameShell* shell() const;
    PageStack* library() const;
    bool hasResumed() const { return m_resumed; }
    // Opens the keyboard help in a sheet (nothing when one is open already).
    void showKeyboardHelp();
    // Opens the settings in a sheet (nothing when one is open already).
    void showSettings();
    // Shows the window in front of the others, restored when it was minimised (another start
    // of the application asked for it).
    void bringToFront();
    // Offers to install each campaign package file, or to import each character backup
    // (.talevar-character), in turn (a confirmation for each); paths that are neither say so in
    // a snack bar. A folder holding a campaign.json is played as a campaign folder instead
    // (playFolder; the last such folder when there are several).
    void openFiles(const QStringList& paths);
    // Shows or hides the debug panel; it opens only in a game of a development folder, or in
    // any game when the context allows it everywhere. True when it is shown now.
    bool toggleDebugPanel();
    // Opens `folder` as a development folder and plays it, with the last session's character
    // when it may play it, else the campaign's own; a folder without a campaign, or a start
    // that fails, says why in a snack bar. True when the game is on.
    bool playFolder(const QString& folder);
    // The start-up plays this folder (--campaign-dir) instead of resuming the last session.
    void setStartFolder(const QString& folder) { m_startFolder = folder; }
    // The author's panels, built when first asked for.
    QDockWidget* debugDock();
    QDockWidget* findingsDock();

signals:
    // The start-up resume has run (whether or not a session was resumed).
    void resumeFinished();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Campaign packages and character backups dropped on the window are offered as openFiles does.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void sync();
    void showLibrary();
    void setPage(QWidget* page);
    void resumeLastSession();
    void openNextFile();
    // Starts reading the desktop's colour scheme once the reader's theme follows it.
    void followDesktopColorScheme();
    void setUpAuthorTools();
    bool debugPanelAllowed() const;

    AppContext& m_ctx;
    bool m_showingShell = false;
    bool m_resumeScheduled = false;
    bool m_resumed = false;
    // Files waiting for their confirmation, one at a time.
    QStringList m_pendingFiles;
    bool m_offeringFile = false;
    DesktopColorScheme* m_desktopScheme = nullptr;
    QDockWidget* m_findingsDock = nullptr;
    QDockWidget* m_debugDock = nullptr;
    QString m_startFolder;
};

} // namespace talevar
