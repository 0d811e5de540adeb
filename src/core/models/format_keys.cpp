/*
 * Holds the key names of the JSON content format as fixed string lists, one for each kind of
 * object, and hands them out by reference. knownKeys picks a list by FormatObject, while two
 * smaller functions give the node asset names and the skill keys that have a fixed meaning.
 * Nothing here parses anything; a caller compares the keys it finds with a list. The lists are not
 * derived from the fromJson functions that read the same objects, so both must be edited together,
 * or a key that is read would look unknown.
 */
#include "core/models/format_keys.h"

namespace talevar {

// The first call builds every list, whichever object is asked for, and the switch then only picks
// one. Function-local statics are initialised once, even if several threads make the first call
// together, and live until the program ends, so the returned reference stays valid and needs no
// copy. A list covers one nesting level: the keys of an object inside it belong to another
// FormatObject.
const QStringList& knownKeys(FormatObject object) {
    // Both title keys belong here because StoryCampaign::fromJson falls back to "campaign_title"
    // when "chapter_title" is absent.
    static const QStringList chapter{QStringLiteral("chapter_title"), QStringLiteral("campaign_title"),
                                     QStringLiteral("starting_node"), QStringLiteral("nodes"),
                                     QStringLiteral("milestones"),    QStringLiteral("npcs")};
    // "name" is a second spelling of "title", which StoryNode::fromJson reads only when "title" is
    // missing. The member names inside "assets" are a separate matter, see meaningfulAssetNames.
    static const QStringList node{QStringLiteral("id"),     QStringLiteral("title"),
                                  QStringLiteral("name"),   QStringLiteral("text"),
                                  QStringLiteral("assets"), QStringLiteral("description_segments"),
                                  QStringLiteral("choices"), QStringLiteral("no_return")};
    static const QStringList segment{QStringLiteral("text"), QStringLiteral("condition")};
    // "locked_text" stands in for a missing "lock_reason"; without it here, content that
    // Choice::fromJson does read would look unknown.
    static const QStringList choice{QStringLiteral("id"),          QStringLiteral("text"),
                                    QStringLiteral("type"),        QStringLiteral("target_node"),
                                    QStringLiteral("roll_details"), QStringLiteral("conditions"),
                                    QStringLiteral("lock_reason"), QStringLiteral("locked_text"),
                                    QStringLiteral("actions")};
    // The elements of the two action lists are checked as Action objects, with the same keys as
    // those in the "actions" of a choice.
    static const QStringList roll{QStringLiteral("attribute"),       QStringLiteral("skill"),
                                  QStringLiteral("dc"),              QStringLiteral("success_node"),
                                  QStringLiteral("failure_node"),    QStringLiteral("success_actions"),
                                  QStringLiteral("failure_actions")};
    static const QStringList action{QStringLiteral("type"),    QStringLiteral("key"),
                                    QStringLiteral("value"),   QStringLiteral("formula"),
                                    QStringLiteral("description"), QStringLiteral("asset")};
    static const QStringList milestone{QStringLiteral("title"),           QStringLiteral("description"),
                                       QStringLiteral("is_required"),     QStringLiteral("is_secret"),
                                       QStringLiteral("discovered_node"), QStringLiteral("discovered_flag")};
    static const QStringList npc{QStringLiteral("name"),        QStringLiteral("title"),
                                 QStringLiteral("appearance"),  QStringLiteral("disposition"),
                                 QStringLiteral("location_room_id"), QStringLiteral("asset")};
    static const QStringList campaign{QStringLiteral("id"),          QStringLiteral("slug"),
                                      QStringLiteral("title"),       QStringLiteral("author"),
                                      QStringLiteral("description"), QStringLiteral("overview"),
                                      QStringLiteral("cover_asset"), QStringLiteral("default_character"),
                                      QStringLiteral("path"),        QStringLiteral("chapters"),
                                      QStringLiteral("items"),       QStringLiteral("rewind"),
                                      QStringLiteral("version")};
    // Applies to the entries that point to chapters, not to a chapter's story file, which has the
    // first list.
    static const QStringList campaignChapter{QStringLiteral("id"), QStringLiteral("number"), QStringLiteral("title"),
                                             QStringLiteral("path")};
    static const QStringList campaignItem{QStringLiteral("name"),  QStringLiteral("category"),
                                          QStringLiteral("weight"), QStringLiteral("value"),
                                          QStringLiteral("description"), QStringLiteral("asset")};
    // Stops at the names of the nested objects: "health" and "energy" share the meter list, while
    // "attributes" and the members of "campaign_progress" have lists of their own.
    static const QStringList character{QStringLiteral("name"),       QStringLiteral("class"),
                                       QStringLiteral("gender"),     QStringLiteral("level"),
                                       QStringLiteral("base_armor_class"), QStringLiteral("health"),
                                       QStringLiteral("energy"),     QStringLiteral("attributes"),
                                       QStringLiteral("skills"),     QStringLiteral("portrait_asset"),
                                       QStringLiteral("campaign_progress")};
    static const QStringList meter{QStringLiteral("current"), QStringLiteral("max")};
    static const QStringList attributes{QStringLiteral("strength"),     QStringLiteral("dexterity"),
                                        QStringLiteral("constitution"), QStringLiteral("intelligence"),
                                        QStringLiteral("wisdom"),       QStringLiteral("charisma")};
    // "run_seed" and "run_draws" sit flat beside the other keys, as they do in the JSON form of a
    // RunState, so they need no FormatObject of their own.
    static const QStringList progress{QStringLiteral("current_chapter"),  QStringLiteral("current_node_id"),
                                      QStringLiteral("visited_node_ids"), QStringLiteral("wealth"),
                                      QStringLiteral("current_hp"),       QStringLiteral("moves"),
                                      QStringLiteral("score"),            QStringLiteral("inventory"),
                                      QStringLiteral("flags"),            QStringLiteral("is_completed"),
                                      QStringLiteral("last_played"),      QStringLiteral("chapter_start"),
                                      QStringLiteral("run_seed"),         QStringLiteral("run_draws")};
    // The same five values that chapterStartOf collects. No energy maximum is listed, since
    // RunState::restarted takes it from the character.
    static const QStringList chapterStart{QStringLiteral("wealth"), QStringLiteral("current_hp"),
                                          QStringLiteral("current_energy"), QStringLiteral("inventory"),
                                          QStringLiteral("flags")};
    // The six keys of campaignItem plus "id" and "qty", so a new descriptive key for items may
    // concern both lists.
    static const QStringList inventoryItem{QStringLiteral("id"),       QStringLiteral("name"),
                                           QStringLiteral("qty"),      QStringLiteral("category"),
                                           QStringLiteral("weight"),   QStringLiteral("value"),
                                           QStringLiteral("description"), QStringLiteral("asset")};
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator added without a case.
    switch (object) {
    case FormatObject::Chapter:
        return chapter;
    case FormatObject::Node:
        return node;
    case FormatObject::Segment:
        return segment;
    case FormatObject::Choice:
        return choice;
    case FormatObject::RollDetails:
        return roll;
    case FormatObject::Action:
        return action;
    case FormatObject::Milestone:
        return milestone;
    case FormatObject::Npc:
        return npc;
    case FormatObject::Campaign:
        return campaign;
    case FormatObject::CampaignChapter:
        return campaignChapter;
    case FormatObject::CampaignItem:
        return campaignItem;
    case FormatObject::Character:
        return character;
    case FormatObject::Meter:
        return meter;
    case FormatObject::Attributes:
        return attributes;
    case FormatObject::Progress:
        return progress;
    case FormatObject::ChapterStart:
        return chapterStart;
    case FormatObject::InventoryItem:
        return inventoryItem;
    }
    // Reached only by a value outside the enumerators, such as a cast integer. Without it the
    // function could end without returning, which is undefined behaviour.
    return chapter;
}

// Other names in "assets" are still accepted: StoryNode::fromJson stores every member whose value
// is text, so absence from this list is grounds for a hint, not an error.
const QStringList& meaningfulAssetNames() {
    // The order here decides nothing about precedence; StoryNode::roomName itself tries "location"
    // before "name".
    static const QStringList names{QStringLiteral("location"), QStringLiteral("name"), QStringLiteral("illustration"),
                                   QStringLiteral("background")};
    return names;
}

// A skill key absent from this list is not wrong by itself, because "skills" also takes keys that
// content defines.
const QStringList& namedSkillKeys() {
    static const QStringList keys{QStringLiteral("sleight_of_hand"), QStringLiteral("stealth"),
                                  QStringLiteral("perception"), QStringLiteral("athletics")};
    return keys;
}

} // namespace talevar
