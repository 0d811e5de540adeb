#pragma once

#include "core/models/story_models.h"

#include <QString>

#include <memory>

namespace talevar::bench {

// Two nodes per room: a hall with passages onward, across and by a check, and an alcove that
// leads back. Rooms link to their neighbours and to rooms scattered over the chapter.
inline std::shared_ptr<const StoryCampaign> makeMapChapter(int rooms) {
    auto story = std::make_shared<StoryCampaign>();
    story->title = QStringLiteral("Map chapter of %1 rooms").arg(rooms);
    story->startingNode = QStringLiteral("hall_0");
    const auto hall = [rooms](long long i) { return QStringLiteral("hall_%1").arg(((i % rooms) + rooms) % rooms); };
    const auto go = [](const QString& target) {
        Choice c;
        c.id = QStringLiteral("go_") + target;
        c.targetNode = target;
        return c;
    };
    for (long long i = 0; i < rooms; ++i) {
        const QString room = QStringLiteral("Chamber of the %1th Lantern").arg(i);
        StoryNode h;
        h.id = hall(i);
        h.assets.insert(QStringLiteral("location"), room);
        Choice check;
        check.id = QStringLiteral("climb");
        check.type = QStringLiteral("roll");
        RollDetails roll;
        roll.successNode = hall(i * 13 + 5);
        roll.failureNode = hall(i - 1);
        check.rollDetails = roll;
        h.choices = {go(hall(i + 1)), go(hall(i * 7 + 3)), check, go(QStringLiteral("alcove_%1").arg(i))};
        StoryNode a;
        a.id = QStringLiteral("alcove_%1").arg(i);
        a.assets.insert(QStringLiteral("location"), room);
        a.choices = {go(hall(i)), go(hall(i - 1))};
        story->nodes.insert(h.id, h);
        story->nodes.insert(a.id, a);
    }
    return story;
}

} // namespace talevar::bench
