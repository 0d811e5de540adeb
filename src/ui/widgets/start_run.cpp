/*
 * Starts a chapter run through the GameController and turns each kind of failure into a snack-bar
 * message and a false result. startRunLater queues the same call on the event loop, with copies of
 * its arguments, and calls onStarted only after success.
 */
#include "ui/widgets/start_run.h"

#include "core/engine/engine_errors.h"
#include "core/state/game_controller.h"
#include "ui/kit/snack_bar.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <exception>

namespace talevar {

QString noChaptersMessage(const CampaignManifest& campaign) {
    return QStringLiteral("\"%1\" has no chapters to play.").arg(campaign.title);
}

bool startRun(GameController& controller, const CampaignManifest& campaign,
              const std::optional<ChapterManifest>& chapter, const Protagonist& protagonist,
              QWidget* messageContext) {
    if (!chapter) {
        showSnackBar(messageContext, noChaptersMessage(campaign));
        return false;
    }
    try {
        // A false result is not an exception: it falls through to the message below and the shared
        // return false.
        if (controller.startCampaignWithCharacter(campaign, *chapter, protagonist))
            return true;
        showSnackBar(messageContext, QStringLiteral("Could not find story content for chapter ") + chapter->title);
    } catch (const StateError& e) {
        // The run was entered but its node does not exist: back to the library, as at start-up.
        if (controller.state().isInGame)
            controller.exitToMenu();
        showSnackBar(messageContext, e.message());
    } catch (const std::exception& e) {
        showSnackBar(messageContext, QString::fromUtf8(e.what()));
    }
    return false;
}

void startRunLater(GameController& controller, const CampaignManifest& campaign,
                   const std::optional<ChapterManifest>& chapter, const Protagonist& protagonist,
                   QWidget* messageContext, std::function<void()> onStarted) {
    // The window outlives the pages, so messages still find a place after a pop.
    QPointer<QWidget> window = messageContext ? messageContext->window() : nullptr;
    // The controller is the timer's context object, so the call is dropped if the controller is
    // destroyed first, which keeps the captured reference valid. The models are captured by value
    // because the caller's objects may be gone by then, and the QPointer turns null if the window
    // is deleted.
    QTimer::singleShot(0, &controller, [&controller, campaign, chapter, protagonist, window,
                                        onStarted = std::move(onStarted)] {
        // onStarted may be empty, its default, and calling an empty std::function would throw.
        if (startRun(controller, campaign, chapter, protagonist, window.data()) && onStarted)
            onStarted();
    });
}

} // namespace talevar
