#pragma once

#include <QMainWindow>
#include <QStringList>

namespace talevar {

class AppContext;
class DesktopColorScheme;
class GameShell;
class PageStack;

// The main window: the campaign library (a PageStack holding CampaignSelectorView) while no
// game runs, the GameShell while GameState.isInGame is true, switching whenever the
// controller's snapshot flips that flag. Once its first frame is on screen it resumes the
// last session; an error from that shows in a snack bar and leaves the library up.
// F1 or ? opens the keyboard help over whatever screen is up, Ctrl+comma the settings.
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
    // a snack bar.
    void openFiles(const QStringList& paths);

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

    AppContext& m_ctx;
    bool m_showingShell = false;
    bool m_resumeScheduled = false;
    bool m_resumed = false;
    // Files waiting for their confirmation, one at a time.
    QStringList m_pendingFiles;
    bool m_offeringFile = false;
    DesktopColorScheme* m_desktopScheme = nullptr;
};

} // namespace talevar
