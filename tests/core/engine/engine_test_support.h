#pragma once

#include "core/engine/random_source.h"
#include "core/engine/ultimate_game_engine.h"
#include "core/models/game_state.h"
#include "core/models/story_models.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace talevar::test {

// Fixed draws for the engine's random-source seam: every generator the engine creates
// takes the next queued values in order. Records each requested range and how many
// generators were made, so tests can check the d20, each die and "one generator per roll".
class QueuedDraws {
public:
    explicit QueuedDraws(std::vector<std::uint64_t> values = {}) : m_state(std::make_shared<State>()) {
        m_state->values.assign(values.begin(), values.end());
    }

    RandomSourceFactory factory() const {
        return [state = m_state] {
            ++state->generatorsCreated;
            return std::unique_ptr<RandomSource>(std::make_unique<Source>(state));
        };
    }

    int generatorsCreated() const { return m_state->generatorsCreated; }
    const std::vector<std::pair<std::uint64_t, std::uint64_t>>& ranges() const { return m_state->ranges; }
    std::size_t remaining() const { return m_state->values.size(); }

private:
    struct State {
        std::deque<std::uint64_t> values;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges;
        int generatorsCreated = 0;
    };

    class Source : public RandomSource {
    public:
        explicit Source(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::uint64_t uniform(std::uint64_t low, std::uint64_t high) override {
            m_state->ranges.emplace_back(low, high);
            if (m_state->values.empty()) {
                ADD_FAILURE() << "no queued draw left for [" << low << ", " << high << "]";
                return low;
            }
            const std::uint64_t value = m_state->values.front();
            m_state->values.pop_front();
            EXPECT_GE(value, low) << "queued draw outside the requested range";
            EXPECT_LE(value, high) << "queued draw outside the requested range";
            return value;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state;
};

// A chapter read from JSON text through the real reader.
inline std::shared_ptr<const StoryCampaign> storyFromJson(const char* text) {
    return std::make_shared<const StoryCampaign>(StoryCampaign::fromJson(parse(text)));
}

inline GameAction actionFromJson(const char* text) {
    return GameAction::fromJson(parse(text));
}

inline Choice choiceFromJson(const char* text) {
    return Choice::fromJson(parse(text));
}

// A chapter with one empty node "start", for tests that only exercise actions or formulas.
inline std::shared_ptr<const StoryCampaign> singleNodeStory() {
    return storyFromJson(R"({"starting_node": "start", "nodes": {"start": {"id": "start"}}})");
}

} // namespace talevar::test
