/*
 * Derives the quest map's figures and cards from a GameState without changing it. Both entry
 * points read through flagsOf and milestonesOf, which supply an empty map when the player state or
 * story is absent, so the loops need no checks of their own. Milestones and flags are joined by
 * name: a milestone is accomplished when the flag with its id is true.
 */
#include "core/map/quest_progress.h"

#include "core/util/text.h"

namespace talevar {

namespace {

const OrderedMap<QString, bool>& flagsOf(const GameState& state) {
    // Static because the function returns a reference, which a plain local would leave dangling.
    static const OrderedMap<QString, bool> none;
    return state.playerState ? state.playerState->flags : none;
}

const OrderedMap<QString, MilestoneMetadata>& milestonesOf(const GameState& state) {
    static const OrderedMap<QString, MilestoneMetadata> none;
    return state.story ? state.story->milestones : none;
}

bool isTrue(const OrderedMap<QString, bool>& flags, const QString& name) {
    // A flag that is not held counts the same as one held as false.
    return flags.value(name, false);
}

} // namespace

QuestFigures questFigures(const GameState& state) {
    QuestFigures f;
    f.chapterNumber = state.activeChapter ? state.activeChapter->number : 1;
    const auto& flags = flagsOf(state);
    for (const auto& [id, milestone] : milestonesOf(state)) {
        // Optional milestones stay out of both counts, so accomplishing one does not move the
        // progress.
        if (!milestone.isRequired)
            continue;
        ++f.required;
        if (isTrue(flags, id))
            ++f.accomplished;
    }
    // The cast forces a fractional division: 2 of 3 gives 0.666..., shown as 66 percent, where
    // integer division would give 0.
    f.progress = f.required == 0 ? 0.0 : double(f.accomplished) / f.required;
    f.percent = int(f.progress * 100);
    f.campaignLine =
        state.activeCampaign ? state.activeCampaign->title.toUpper() : QStringLiteral("THE SUNKEN VAULT");
    // The story's title wins over the active chapter's. In the chapter line the title is filled in
    // last, so a marker such as %1 inside it is left alone.
    if (state.story)
        f.chapterLine = state.story->title;
    else if (state.activeChapter)
        f.chapterLine = QStringLiteral("Chapter %1: %2").arg(f.chapterNumber).arg(state.activeChapter->title);
    else
        f.chapterLine = QStringLiteral("The Warded Threshold");
    // Each arg call fills the lowest marker left, so the order of the calls matters; the last
    // percent sign is plain text, as in "2 / 3 Required (66%)".
    f.progressText = QStringLiteral("%1 / %2 Required (%3%)").arg(f.accomplished).arg(f.required).arg(f.percent);
    // Chapter 3 gives two Finished, one Current and nine Ahead; a number above the count makes
    // every segment Finished.
    for (int i = 0; i < kQuestChapterCount; ++i) {
        const int chapter = i + 1;
        f.segments.append(chapter < f.chapterNumber    ? ChapterSegment::Finished
                          : chapter == f.chapterNumber ? ChapterSegment::Current
                                                       : ChapterSegment::Ahead);
    }
    return f;
}

QList<MilestoneCard> milestoneCards(const GameState& state) {
    static const QString kPoints = QStringLiteral(" (+50 pts)");
    const auto& flags = flagsOf(state);
    const auto& milestones = milestonesOf(state);

    QStringList keys;
    for (const auto& [id, milestone] : milestones)
        keys.append(id);
    // Leaving out names already listed keeps one card per key. Flags held as false get a card too.
    for (const auto& [name, value] : flags)
        if (!milestones.contains(name))
            keys.append(name);

    QList<MilestoneCard> cards;
    for (const QString& key : keys) {
        MilestoneCard card;
        card.key = key;
        const bool accomplished = isTrue(flags, key);
        const MilestoneMetadata* meta = milestones.find(key);
        card.hasMetadata = meta != nullptr;
        // A flag without milestone data has no optional or secret setting to read, so while false
        // it is shown as required.
        if (!meta) {
            card.kind = accomplished ? MilestoneCardKind::Accomplished : MilestoneCardKind::PendingRequired;
            card.title = humanizeIdentifier(key);
            card.text = accomplished ? QStringLiteral("Milestone accomplished.") : QStringLiteral("Pending discovery.");
            card.badge = (accomplished ? QStringLiteral("Completed") : QStringLiteral("Required")) + kPoints;
            cards.append(card);
            continue;
        }
        card.secret = meta->isSecret;
        // The node test looks at the current node alone, so a secret revealed only that way is
        // hidden again once the reader moves on.
        const bool revealed = !meta->isSecret || accomplished ||
                              (meta->discoveredNode && state.currentNodeId == *meta->discoveredNode) ||
                              (meta->discoveredFlag && isTrue(flags, *meta->discoveredFlag));
        if (accomplished) {
            card.kind = MilestoneCardKind::Accomplished;
            card.title = meta->title;
            card.text = meta->description.isEmpty() ? QStringLiteral("Milestone accomplished.") : meta->description;
            card.badge = QStringLiteral("Completed") + kPoints;
        } else if (revealed) {
            card.kind = meta->isRequired ? MilestoneCardKind::PendingRequired : MilestoneCardKind::PendingOptional;
            card.title = meta->title;
            card.text = meta->description.isEmpty() ? QStringLiteral("Pending discovery.") : meta->description;
            card.badge = (meta->isRequired ? QStringLiteral("Required") : QStringLiteral("Optional")) + kPoints;
        } else {
            // The title and description are withheld, but key and secret are still filled in, so
            // whoever draws the card must not show the key.
            card.kind = MilestoneCardKind::Hidden;
            card.title = QStringLiteral("??? (Hidden Secret)");
            card.text = QStringLiteral("Explore the world to uncover this secret objective.");
            card.badge = QStringLiteral("Secret") + kPoints;
        }
        cards.append(card);
    }
    return cards;
}

} // namespace talevar
