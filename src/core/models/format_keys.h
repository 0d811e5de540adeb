#pragma once

#include <QStringList>

// The keys each object of the content files is read with, for tools that tell authors about
// keys the readers ignore. The readers themselves name their keys where they read them; the
// format reference and its test keep the two lists in step.
namespace talevar {

enum class FormatObject {
    Chapter,         // a chapter's story file
    Node,            // a member of "nodes"
    Segment,         // an element of "description_segments"
    Choice,          // an element of "choices"
    RollDetails,     // "roll_details" of a choice
    Action,          // an element of "actions", "success_actions", "failure_actions"
    Milestone,       // a member of "milestones"
    Npc,             // a member of "npcs"
    Campaign,        // campaign.json
    CampaignChapter, // an element of "chapters" in campaign.json
    CampaignItem,    // a member of "items" in campaign.json
    Character,       // a character record
    Meter,           // "health" and "energy" of a character
    Attributes,      // "attributes" of a character
    Progress,        // a member of "campaign_progress"
    ChapterStart,    // "chapter_start" of a progress record
    InventoryItem,   // an element of "inventory"
};

// Every key the reader of that object looks at, in the order the format lists them.
const QStringList& knownKeys(FormatObject object);

// The node asset names the application gives a meaning: the room name ("location", "name") and
// the scene picture ("illustration", "background"). Other names are read but never shown.
const QStringList& meaningfulAssetNames();

// The skills every character has under a fixed key; any other key of "skills" is a skill of its own.
const QStringList& namedSkillKeys();

} // namespace talevar
