#pragma once

// A running session over the gameui fixture bundle for screen tests: a temporary documents
// folder, the bundle's campaigns (vault plays; broken and lost fail to start; hearth is one long
// passage with ten choices), queued dice and the real controller behind an AppContext.

#include "core/engine/engine_test_support.h"
#include "core/models/game_state.h"
#include "core/services/campaign_storage_service.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "support/test_support.h"
#include "ui/views/choice_button.h"
#include "ui/views/situation_choices_view.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace talevar::test {

class StoryFixture {
public:
    explicit StoryFixture(std::vector<std::uint64_t> draws = {})
        : draws(std::move(draws)),
          ctx(std::make_shared<FolderAssetBundle>(fixturePath(QStringLiteral("gameui"))), this->draws.factory()) {}

    GameController& controller() { return ctx.gameControllerProvider(); }
    const GameState& state() { return controller().state(); }

    CampaignManifest campaign(const QString& key) const {
        for (const CampaignManifest& c : ctx.campaignStorage().loadAllInstalledCampaigns())
            if (c.campaignKey() == key)
                return c;
        ADD_FAILURE() << "no campaign " << key.toStdString();
        return {};
    }

    // Dexterity 8 (modifier -1) and stealth 2.
    static Protagonist hero() {
        Protagonist p;
        p.name = QStringLiteral("Mira Fenn");
        p.health = {11, 11};
        p.attributes.dexterity = 8;
        p.skills.stealth = 2;
        return p;
    }

    // Starts the first chapter of a campaign with hero(); content errors propagate.
    bool start(const QString& key = QStringLiteral("vault")) {
        const CampaignManifest c = campaign(key);
        return controller().startCampaignWithCharacter(c, c.chapters.first(), hero());
    }

    Choice choice(const QString& id) {
        for (const Choice& ch : state().allCurrentChoices)
            if (ch.id == id)
                return ch;
        ADD_FAILURE() << "no choice " << id.toStdString() << " at " << state().currentNodeId.toStdString();
        return {};
    }

    TempDocuments docs;
    QueuedDraws draws;
    AppContext ctx;
};

// The button of the choice with that id on a situation panel; a test failure when it has none.
inline ChoiceButton* choiceButtonOf(const SituationChoicesView* view, const QString& id) {
    for (ChoiceButton* b : view->choiceButtons())
        if (b->choice().id == id)
            return b;
    ADD_FAILURE() << "no button " << id.toStdString();
    return nullptr;
}

} // namespace talevar::test
