/*
 * Walks a parsed JSON file alongside a table of the format and appends a warning for each key that
 * the reader would ignore. memberOf() tells what shape a known key's value has,
 * KeyWalker::object() checks the keys of one object, and member() leads back into object() for
 * nested ones, so the table decides how deep the walk goes. Node assets and skill ranks leave this
 * recursion for checks of their own. The three entry points differ in the kind of object and the
 * path they start with, and findings are added to the caller's list in the order the members are
 * iterated.
 */
#include "core/check/key_check.h"

#include "core/check/name_suggestions.h"
#include "core/models/format_keys.h"

namespace talevar {

namespace {

// How a known key's value is read further down.
enum class Shape {
    Leaf,        // a value with no keys of its own (or keys that are free, such as flags)
    Object,      // one object of `child`
    List,        // a list of objects of `child`
    Map,         // an object whose members are objects of `child`, under free keys
    NodeAssets,  // a node's "assets"
    SkillRanks,  // a character's "skills"
};

// `child` is read for Object, List and Map alone. NodeAssets and SkillRanks have their own
// functions, so the kind stored beside them is only a filler.
struct Member {
    Shape shape = Shape::Leaf;
    FormatObject child = FormatObject::Chapter;
};

// A key without a row here yields the default Member, a Leaf, and its value is not entered. A new
// nested object in the format therefore needs a row here besides its name in knownKeys(), or
// misspelt keys inside it go unreported.
Member memberOf(FormatObject object, const QString& key) {
    using O = FormatObject;
    const auto is = [&key](const char* name) { return key == QLatin1String(name); };
    switch (object) {
    case O::Chapter:
        if (is("nodes"))
            return {Shape::Map, O::Node};
        if (is("milestones"))
            return {Shape::Map, O::Milestone};
        if (is("npcs"))
            return {Shape::Map, O::Npc};
        break;
    case O::Node:
        if (is("description_segments"))
            return {Shape::List, O::Segment};
        if (is("choices"))
            return {Shape::List, O::Choice};
        if (is("assets"))
            return {Shape::NodeAssets, O::Node};
        break;
    case O::Choice:
        if (is("roll_details"))
            return {Shape::Object, O::RollDetails};
        if (is("actions"))
            return {Shape::List, O::Action};
        break;
    case O::RollDetails:
        if (is("success_actions") || is("failure_actions"))
            return {Shape::List, O::Action};
        break;
    case O::Campaign:
        if (is("chapters"))
            return {Shape::List, O::CampaignChapter};
        if (is("items"))
            return {Shape::Map, O::CampaignItem};
        break;
    case O::Character:
        if (is("health") || is("energy"))
            return {Shape::Object, O::Meter};
        if (is("attributes"))
            return {Shape::Object, O::Attributes};
        if (is("skills"))
            return {Shape::SkillRanks, O::Character};
        if (is("campaign_progress"))
            return {Shape::Map, O::Progress};
        break;
    case O::Progress:
        if (is("inventory"))
            return {Shape::List, O::InventoryItem};
        if (is("chapter_start"))
            return {Shape::Object, O::ChapterStart};
        break;
    case O::ChapterStart:
        if (is("inventory"))
            return {Shape::List, O::InventoryItem};
        break;
    default:
        break;
    }
    return {};
}

// Keeps a reference to the caller's list, so a walker must not outlive it; the entry points below
// use a temporary for a single call.
class KeyWalker {
public:
    KeyWalker(const QString& file, Findings& out) : m_file(file), m_out(out) {}

    void object(const Json& value, FormatObject kind, const QString& path) {
        if (!value.is_object())
            return; // the reader has already said what is wrong with it, or skips it
        const QStringList& known = knownKeys(kind);
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = json::qstr(it.key());
            const QString keyPath = json::childPath(path, key);
            if (!known.contains(key)) {
                // Both texts go into one arg() call because chained calls would also substitute
                // into a key that itself contains "%2".
                warn(keyPath, QStringLiteral("unknown key \"%1\" is ignored%2").arg(key, didYouMean(key, known)));
                // The value under an unknown key is not entered: a misspelt "choices" gives one
                // warning, not a further one for each key beneath it.
                continue;
            }
            member(it.value(), memberOf(kind, key), keyPath);
        }
    }

private:
    void member(const Json& value, const Member& m, const QString& path) {
        switch (m.shape) {
        case Shape::Leaf:
            return;
        case Shape::Object:
            object(value, m.child, path);
            return;
        case Shape::List:
            // Only the container's type is tested, since object() turns away elements that are not
            // objects. A value of the wrong type is passed over without a finding.
            if (value.is_array())
                for (std::size_t i = 0; i < value.size(); ++i)
                    object(value[i], m.child, json::indexPath(path, i));
            return;
        case Shape::Map:
            // The member names, such as node ids, are free and are not compared with a list; they
            // only extend the path.
            if (value.is_object())
                for (auto it = value.begin(); it != value.end(); ++it)
                    object(it.value(), m.child, json::childPath(path, json::qstr(it.key())));
            return;
        case Shape::NodeAssets:
            assets(value, path);
            return;
        case Shape::SkillRanks:
            skills(value, path);
            return;
        }
    }

    // Looks at the names alone: what an asset's value holds plays no part here.
    void assets(const Json& value, const QString& path) {
        if (!value.is_object())
            return;
        const QStringList& meaningful = meaningfulAssetNames();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString name = json::qstr(it.key());
            if (meaningful.contains(name))
                continue;
            warn(json::childPath(path, name),
                 QStringLiteral("asset \"%1\" is never shown: the names with a meaning are %2%3")
                     .arg(name, meaningful.join(QStringLiteral(", ")), didYouMean(name, meaningful)));
        }
    }

    // Any key of "skills" is a skill, so only keys that look like a misspelt named skill, and
    // ranks the reader drops, are worth a word. Real skills lie two edits apart (deception,
    // perception), so one edit is the bound here.
    void skills(const Json& value, const QString& path) {
        if (!value.is_object())
            return;
        const QStringList& named = namedSkillKeys();
        for (auto it = value.begin(); it != value.end(); ++it) {
            const QString key = json::qstr(it.key());
            const QString keyPath = json::childPath(path, key);
            // Named skills leave before their rank is looked at, which keeps the "dropped" message
            // below to the other skills.
            if (named.contains(key))
                continue;
            // The test is on the JSON type and not on the value, so 2 passes while 2.0 and "2" are
            // reported. A bad rank takes precedence over a likely misspelling, so one key gives at
            // most one warning.
            if (!it.value().is_number_integer()) {
                warn(keyPath,
                     QStringLiteral("skill \"%1\" is dropped: a skill's rank must be a whole number, found %2")
                         .arg(key, json::describe(it.value())));
            } else if (const std::optional<QString> close = closestName(key, named, 1)) {
                warn(keyPath, QStringLiteral("skill \"%1\" is a skill of its own, so \"%2\" keeps its rank of 0 "
                                             "unless given; did you mean \"%2\"?")
                                  .arg(key, *close));
            }
        }
    }

    void warn(const QString& path, const QString& what) { m_out.append({false, m_file, path, what}); }

    QString m_file;
    Findings& m_out;
};

} // namespace

void findUnknownStoryKeys(const Json& story, const QString& file, Findings& out) {
    KeyWalker(file, out).object(story, FormatObject::Chapter, QString());
}

void findUnknownCampaignKeys(const Json& campaign, const QString& file, Findings& out) {
    KeyWalker(file, out).object(campaign, FormatObject::Campaign, QString());
}

// With a "protagonist" member the walk starts inside it, and other keys at the top of the file get
// no warning because they are not visited. The starting path keeps the findings' paths relative to
// the whole file.
void findUnknownCharacterKeys(const Json& character, const QString& file, Findings& out) {
    // A file holding a "protagonist" member is read from that member alone.
    if (character.is_object()) {
        const auto it = character.find("protagonist");
        // A null "protagonist" counts as absent, and the file is then walked from its top level.
        if (it != character.end() && !it->is_null()) {
            KeyWalker(file, out).object(*it, FormatObject::Character, QStringLiteral("protagonist"));
            return;
        }
    }
    KeyWalker(file, out).object(character, FormatObject::Character, QString());
}

} // namespace talevar
