#pragma once

#include "core/models/character_models.h"

#include <QStringList>

namespace talevar::test {

// Name of the character the save loop writes; its file is <characters>/<baseName>.json.
inline QString saveLoopCharacterName() { return QStringLiteral("Loop Saver"); }

// The character as it stands after save number `counter`: the counter is its level, and its
// progress is large enough (tens of kilobytes) that a kill often lands inside a write.
inline Protagonist saveLoopCharacter(int counter) {
    Protagonist p;
    p.name = saveLoopCharacterName();
    p.level = counter;
    p.portraitAsset = QStringLiteral("assets/characters/loop.jpg");
    // Saved characters carry an id; a fixed one keeps every save comparable with this record.
    p.id = QStringLiteral("0f6c1d2e-3b4a-4c5d-8e9f-a0b1c2d3e4f5");
    for (int c = 0; c < 20; ++c) {
        CampaignProgressRecord record;
        record.currentChapter = QStringLiteral("chapter_%1").arg(c);
        record.currentNodeId = QStringLiteral("node_%1").arg(counter);
        for (int n = 0; n < 60; ++n)
            record.visitedNodeIds.append(QStringLiteral("visited_%1_%2").arg(counter).arg(n));
        record.wealth = counter;
        record.moves = counter;
        p.campaignProgress.insert(QStringLiteral("campaign_%1").arg(c), record);
    }
    return p;
}

} // namespace talevar::test
