#include "app/game_engine_app.h"

#include "app/desktop_color_scheme.h"
#include "core/models/game_state.h"
#include "core/state/app_context.h"
#include "core/services/character_storage_service.h"
#include "core/services/development_folders.h"
#include "core/state/game_controller.h"
#include "core/state/live_reload.h"
#include "core/state/providers.h"
#include "ui/kit/reader_look.h"
#include "ui/kit/snack_bar.h"
#include "ui/kit/theme.h"
#include "ui/views/campaign_selector_view.h"
#include "ui/views/character_backup_import.h"
#include "ui/views/debug_panel.h"
#include "ui/views/findings_panel.h"
#include "ui/views/ending_view.h"
#include "ui/views/game_shell.h"
#include "ui/views/keyboard_help_view.h"
#include "ui/views/package_file_install.h"
#include "ui/views/settings_view.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/modal_sheet_helper.h"
#include "ui/widgets/page_stack.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <memory>
#include <exception>

namespace talevar {

namespace {

// About as many campaign cards as the library shows without scrolling.
constexpr qsizetype kCoversDecodedAhead = 4;

} // namespace

GameEngineApp::GameEngineApp(AppContext& ctx, QWidget* parent) : QMainWindow(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("gameEngineApp"));
    // The reader's theme, text size and motion apply before the first page is built. The
    // desktop's light or dark preference is asked for only while the reader follows it.
    theme::followReaderSettings(m_ctx.readerSettings());
    followDesktopColorScheme();
    connect(&m_ctx.readerSettings(), &ReaderSettings::themeChanged, this, &GameEngineApp::followDesktopColorScheme);
    // The first covers of the library decode on other threads as soon as the campaign list is
    // first read, while this thread still builds and paints the window. Later reloads find
    // them decoded already.
    m_ctx.setCampaignListLoaded([bundle = m_ctx.assetBundle(), first = std::make_shared<std::atomic_flag>()](
                                    const QList<CampaignManifest>& campaigns) {
        if (first->test_and_set())
            return;
        QStringList covers;
        for (const CampaignManifest& campaign : campaigns.first(std::min(kCoversDecodedAhead, campaigns.size())))
            covers.append(campaign.resolvedCoverPath());
        DynamicAssetImage::decodeAhead(bundle, covers);
    });
    // Read while the window is built, and taken before it is shown if it is in by then.
    m_ctx.campaignListProvider().watch();
    setWindowTitle(QStringLiteral("Talevar: Interactive Non-Fiction"));
    setAcceptDrops(true);
    resize(kDefaultSize);
    // The snapshot is whole here, so the first page is built at once.
    m_showingShell = m_ctx.gameControllerProvider().state().isInGame;
    if (m_showingShell)
        setPage(new GameShell(m_ctx, builtShellViews()));
    else
        showLibrary();
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &GameEngineApp::sync);
    // Leaving the campaign's last chapter completes the run and leaves the game: its ending
    // page opens over the library. (A run completed inside a chapter gets it from the shell.)
    connect(&m_ctx.gameControllerProvider(), &GameController::stepTaken, this, [this](const StepRecord& step) {
        GameController& controller = m_ctx.gameControllerProvider();
        const std::optional<RunState> run = controller.run();
        if (step.kind == StepRecord::Kind::NextChapter && run && run->campaignFinished && !controller.state().isInGame)
            QTimer::singleShot(0, this, [this] { showTalevarModalSheet(this, new EndingView(m_ctx)); });
    });
    // A failed save does not stop the game; the reader is told and plays on.
    connect(&m_ctx.gameControllerProvider(), &GameController::saveFailed, this,
            [this](const QString& message) { showSnackBar(this, message); });

    setUpAuthorTools();

    auto* help = new QShortcut(this);
    QList<QKeySequence> helpKeys = {QKeySequence(Qt::Key_F1), QKeySequence(Qt::Key_Question),
                                    QKeySequence(Qt::SHIFT | Qt::Key_Question)};
    if (!helpKeys.contains(QKeySequence(QKeySequence::HelpContents)))
        helpKeys.append(QKeySequence(QKeySequence::HelpContents));
    help->setKeys(helpKeys);
    help->setWhatsThis(QStringLiteral("Show the keyboard shortcuts"));
    connect(help, &QShortcut::activated, this, &GameEngineApp::showKeyboardHelp);
    // "?" may arrive both with and without Shift on one layout, which the shortcut sees as ambiguous.
    connect(help, &QShortcut::activatedAmbiguously, this, &GameEngineApp::showKeyboardHelp);

    auto* settings = new QShortcut(this);
    QList<QKeySequence> settingsKeys = {QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    if (!QKeySequence(QKeySequence::Preferences).isEmpty() && !settingsKeys.contains(QKeySequence(QKeySequence::Preferences)))
        settingsKeys.append(QKeySequence(QKeySequence::Preferences));
    settings->setKeys(settingsKeys);
    settings->setWhatsThis(QStringLiteral("Open the settings"));
    connect(settings, &QShortcut::activated, this, &GameEngineApp::showSettings);

    // The library's cards are then built before the first frame rather than just after it.
    m_ctx.campaignListProvider().takeIfFinished();
}

void GameEngineApp::setUpAuthorTools() {
    // The panels themselves are built when first wanted: most readers never open a campaign
    // folder, and building them would delay the first window by several milliseconds.
    auto* debugKey = new QShortcut(QKeySequence(Qt::Key_F12), this);
    debugKey->setWhatsThis(QStringLiteral("Show or hide the debug panel"));
    connect(debugKey, &QShortcut::activated, this, &GameEngineApp::toggleDebugPanel);

    LiveReload& live = m_ctx.liveReload();
    // Findings of a development folder bring their panel into being; it then follows them.
    connect(&live, &LiveReload::findingsChanged, this, [this] { findingsDock(); });
    // A reloaded chapter shows its pictures as they are on disk now.
    connect(&live, &LiveReload::reloaded, this, [this](const QString& notice) {
        for (DynamicAssetImage* image : findChildren<DynamicAssetImage*>())
            image->refresh();
        if (!notice.isEmpty())
            showSnackBar(this, notice);
    });
    // Leaving the game or the development folder takes the author's panels away.
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, [this] {
        if (m_debugDock && m_debugDock->isVisible() && !debugPanelAllowed())
            m_debugDock->hide();
        if (m_findingsDock && m_findingsDock->isVisible() && !m_ctx.liveReload().runningFolder())
            m_findingsDock->hide();
    });
}

QDockWidget* GameEngineApp::findingsDock() {
    if (m_findingsDock)
        return m_findingsDock;
    m_findingsDock = new QDockWidget(QStringLiteral("Findings"), this);
    m_findingsDock->setObjectName(QStringLiteral("findingsDock"));
    auto* findings = new FindingsPanel(m_ctx, m_findingsDock);
    m_findingsDock->setWidget(findings);
    addDockWidget(Qt::BottomDockWidgetArea, m_findingsDock);
    // Errors bring the findings up; once they are fixed the panel goes again.
    m_findingsDock->setVisible(findings->hasErrors());
    connect(findings, &FindingsPanel::updated, this, [this](int errors) { m_findingsDock->setVisible(errors > 0); });
    return m_findingsDock;
}

QDockWidget* GameEngineApp::debugDock() {
    if (m_debugDock)
        return m_debugDock;
    m_debugDock = new QDockWidget(QStringLiteral("Debug"), this);
    m_debugDock->setObjectName(QStringLiteral("debugDock"));
    m_debugDock->setWidget(new DebugPanel(m_ctx, m_debugDock));
    addDockWidget(Qt::RightDockWidgetArea, m_debugDock);
    m_debugDock->hide();
    return m_debugDock;
}

bool GameEngineApp::debugPanelAllowed() const {
    const GameState& state = m_ctx.gameControllerProvider().state();
    if (!state.isInGame || !state.activeCampaign)
        return false;
    return state.activeCampaign->isDevelopment || m_ctx.debugEverywhere();
}

bool GameEngineApp::toggleDebugPanel() {
    const bool show = !(m_debugDock && m_debugDock->isVisible()) && debugPanelAllowed();
    if (show || m_debugDock)
        debugDock()->setVisible(show);
    return show;
}

void GameEngineApp::openFiles(const QStringList& paths) {
    QString folder;
    for (const QString& path : paths) {
        if (QFileInfo(path).isDir() && holdsCampaign(path))
            folder = path;
        else
            m_pendingFiles << path;
    }
    if (!folder.isEmpty())
        playFolder(folder);
    openNextFile();
}

void GameEngineApp::openNextFile() {
    if (m_offeringFile || m_pendingFiles.isEmpty())
        return;
    const QString path = m_pendingFiles.takeFirst();
    QObject* job = isCharacterBackupFileName(path)
                       ? static_cast<QObject*>(CharacterBackupImport::start(m_ctx, this, path))
                       : static_cast<QObject*>(PackageFileInstall::start(m_ctx, this, path));
    if (!job)
        return;
    m_offeringFile = true;
    connect(job, &QObject::destroyed, this, [this] {
        m_offeringFile = false;
        openNextFile();
    });
}

namespace {

// The local campaign packages and character backups a drag carries; empty when it carries
// anything else.
QStringList droppedPackages(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString file = url.toLocalFile();
        if (!url.isLocalFile() || !(isCampaignPackageFileName(file) || isCharacterBackupFileName(file)))
            return {};
        files << url.toLocalFile();
    }
    return files;
}

} // namespace

void GameEngineApp::dragEnterEvent(QDragEnterEvent* event) {
    if (!droppedPackages(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void GameEngineApp::dropEvent(QDropEvent* event) {
    const QStringList files = droppedPackages(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    openFiles(files);
}

void GameEngineApp::bringToFront() {
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void GameEngineApp::showKeyboardHelp() {
    if (ModalSheet::topSheet(this))
        return;
    showTalevarModalSheet(this, new KeyboardHelpView);
}

void GameEngineApp::followDesktopColorScheme() {
    if (m_desktopScheme || m_ctx.readerSettings().theme() != ReaderSettings::kSystemTheme)
        return;
    m_desktopScheme = new DesktopColorScheme(this);
    connect(m_desktopScheme, &DesktopColorScheme::schemeChanged, this, &theme::setSystemColorScheme);
    m_desktopScheme->start();
}

void GameEngineApp::showSettings() {
    openSettingsSheet(this, m_ctx.readerSettings());
}

GameShell* GameEngineApp::shell() const {
    return qobject_cast<GameShell*>(centralWidget());
}

PageStack* GameEngineApp::library() const {
    return qobject_cast<PageStack*>(centralWidget());
}

void GameEngineApp::sync() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    if (state.isInGame == m_showingShell)
        return;
    // A start publishes its run whole, once, so the shell opens on it at once. A start that
    // failed at its node (in game on a node its story lacks) opens nothing: its caller reports
    // the error and leaves again, and the library never goes away.
    if (state.isInGame && !(state.story && state.story->nodes.find(state.currentNodeId)))
        return;
    m_showingShell = state.isInGame;
    if (m_showingShell)
        setPage(new GameShell(m_ctx, builtShellViews()));
    else
        showLibrary();
}

void GameEngineApp::showLibrary() {
    const GameState& state = m_ctx.gameControllerProvider().state();
    // The library comes back with the character of the game just left already chosen.
    std::optional<Protagonist> character;
    if (state.playerState)
        character = state.playerState->protagonist;
    // Made a child of the window at once: moving a built page into it would restyle every widget.
    auto* stack = new PageStack(this);
    auto* page = new CampaignSelectorView(m_ctx, character, stack);
    // Pushing shows the page, which lays it out at once: at the window's size, that layout
    // still holds when the window first shows, instead of being redone at a new width.
    stack->resize(size());
    page->resize(size());
    stack->push(page);
    setPage(stack);
}

void GameEngineApp::setPage(QWidget* page) {
    // The old page may be delivering the click that switched pages, so it goes later.
    if (QWidget* old = takeCentralWidget()) {
        old->hide();
        old->deleteLater();
    }
    setCentralWidget(page);
    // Snack bars and sheets over the window stay above the new page.
    page->lower();
    page->setFocus(Qt::OtherFocusReason);
}

void GameEngineApp::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_resumeScheduled)
        return;
    m_resumeScheduled = true;
    // Resume only after the first frame is on screen, so the library is always drawn first.
    if (QWindow* handle = windowHandle(); handle && !handle->isExposed())
        handle->installEventFilter(this);
    else
        QTimer::singleShot(0, this, &GameEngineApp::resumeLastSession);
}

bool GameEngineApp::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        watched->removeEventFilter(this);
        // The expose is painted when this event is handled; resume on the next turn.
        QTimer::singleShot(0, this, &GameEngineApp::resumeLastSession);
    }
    return QMainWindow::eventFilter(watched, event);
}

bool GameEngineApp::playFolder(const QString& folder) {
    QString error;
    const std::optional<CampaignManifest> campaign = m_ctx.openDevelopmentFolder(folder, &error);
    if (!campaign) {
        showSnackBar(this, error);
        return false;
    }
    const QList<Protagonist> characters =
        characterListFor(m_ctx.campaignStorage(), m_ctx.characterStorage(), campaign);
    if (characters.isEmpty()) {
        showSnackBar(this, QStringLiteral("There is no character to play ") + campaign->title);
        return false;
    }
    const Protagonist* hero = &characters.first();
    if (const std::optional<LastSession> last = m_ctx.characterStorage().getLastSession())
        for (const Protagonist& p : characters)
            if (p.name == last->lastCharacter)
                hero = &p;
    GameController& controller = m_ctx.gameControllerProvider();
    try {
        if (controller.startCampaignWithCharacter(*campaign, chapterToStart(*campaign), *hero))
            return true;
        showSnackBar(this, QStringLiteral("The chapter of %1 has no story file").arg(campaign->title));
    } catch (const std::exception& e) {
        if (controller.state().isInGame)
            controller.exitToMenu();
        showSnackBar(this, QString::fromUtf8(e.what()));
    }
    return false;
}

void GameEngineApp::resumeLastSession() {
    // The first frame is up: the other screens' rules follow, before any of them is built here.
    theme::completeStyleSheet();
    GameController& controller = m_ctx.gameControllerProvider();
    if (!m_startFolder.isEmpty()) {
        playFolder(m_startFolder);
        m_resumed = true;
        emit resumeFinished();
        return;
    }
    try {
        controller.autoResumeLastSession();
    } catch (const std::exception& e) {
        // A start that failed after entering the game goes back to the library.
        if (controller.state().isInGame)
            controller.exitToMenu();
        showSnackBar(this, QString::fromUtf8(e.what()));
    }
    m_resumed = true;
    emit resumeFinished();
}

} // namespace talevar
