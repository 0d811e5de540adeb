#pragma once

#include "core/models/game_models.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace talevar {

class GameController;

// The snack-bar text for a campaign that lists no chapter to start.
QString noChaptersMessage(const CampaignManifest& campaign);

// Starts a chapter run for a screen and says in a snack bar over messageContext's window
// why it did not start: the campaign has no chapter, the chapter has no story, or the
// story could not be read. A run whose node turns out missing is left again (back to the
// library). True when the run is going.
bool startRun(GameController& controller, const CampaignManifest& campaign,
              const std::optional<ChapterManifest>& chapter, const Protagonist& protagonist,
              QWidget* messageContext);

// startRun on the next turn of the event loop, so the caller may first pop its pages
// without waiting for the start. onStarted runs after a start that succeeded.
void startRunLater(GameController& controller, const CampaignManifest& campaign,
                   const std::optional<ChapterManifest>& chapter, const Protagonist& protagonist,
                   QWidget* messageContext, std::function<void()> onStarted = {});

} // namespace talevar
