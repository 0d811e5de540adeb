/*
 * Reads a chapter's story file into nodes, choices, actions and milestones, and writes milestones
 * and NPCs back to JSON. StoryCampaign::fromJson is the entry point; it hands each part to the
 * fromJson of its type, which does the same for its own parts. The path grows along the way, so an
 * error can name the exact place in the file. Missing keys take defaults, and links between nodes
 * are kept as plain ids that are not checked here.
 */
#include "core/models/story_models.h"

#include "core/util/text.h"

namespace talevar {

using json::ObjectReader;

namespace {

// Shared by the three places that hold actions: a choice's "actions" and the success and failure
// lists of a roll. Order is kept, and a missing list gives an empty one.
QList<GameAction> readActions(const ObjectReader& r, const char* key) {
    QList<GameAction> out;
    if (const Json* list = r.array(key)) {
        const QString base = r.pathOf(key);
        for (std::size_t i = 0; i < list->size(); ++i)
            out.append(GameAction::fromJson((*list)[i], json::indexPath(base, i)));
    }
    return out;
}

} // namespace

GameAction GameAction::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    GameAction a;
    // An action without a type becomes "NONE" instead of failing the whole file.
    a.type = r.string("type", QStringLiteral("NONE"));
    a.key = r.optionalString("key");
    // Kept as raw JSON because no type is imposed on it here; a missing key leaves the member at
    // its default.
    if (const Json* v = r.get("value"))
        a.value = *v;
    a.formula = r.optionalString("formula");
    a.description = r.optionalString("description");
    a.asset = r.optionalString("asset");
    return a;
}

// A roll that names nothing is a dexterity check against 10 with no skill. The target nodes then
// stay empty, which is not reported here.
RollDetails RollDetails::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    RollDetails d;
    d.attribute = r.string("attribute", QStringLiteral("dexterity"));
    d.skill = r.optionalString("skill");
    d.dc = r.whole("dc", 10);
    d.successNode = r.string("success_node", QString());
    d.failureNode = r.string("failure_node", QString());
    d.successActions = readActions(r, "success_actions");
    d.failureActions = readActions(r, "failure_actions");
    return d;
}

Choice Choice::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    Choice c;
    c.id = r.string("id", QString());
    c.text = r.string("text", QString());
    if (const Json* list = r.array("conditions")) {
        // Conditions need not be strings: each element is turned into text, so the path is not
        // passed on and no element is refused here for its type.
        for (const Json& cond : *list)
            c.conditions.append(json::textForm(cond));
    }
    c.type = r.string("type", QStringLiteral("navigate"));
    c.targetNode = r.optionalString("target_node");
    // Read whatever the type says, so a "navigate" choice may also carry roll details.
    if (const Json* rd = r.object("roll_details"))
        c.rollDetails = RollDetails::fromJson(*rd, r.pathOf("roll_details"));
    c.actions = readActions(r, "actions");
    c.lockReason = r.optionalString("lock_reason");
    // The older-looking pair of keys ends in one field: "locked_text" is consulted only if
    // "lock_reason" gave nothing, so with both present "lock_reason" wins.
    if (!c.lockReason)
        c.lockReason = r.optionalString("locked_text");
    return c;
}

DescriptionSegment DescriptionSegment::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    DescriptionSegment s;
    s.text = r.string("text", QString());
    // A segment without a condition gets the word "always" instead of an empty text, so code that
    // evaluates conditions has to know that word.
    s.condition = r.string("condition", QStringLiteral("always"));
    return s;
}

// Takes the first non-empty of the "location" asset, the "name" asset, the title and the id made
// readable. With no location, a name asset "Hall" and the title "Entry", the result is "Hall". An
// empty asset counts as absent.
QString StoryNode::roomName() const {
    const QString location = assets.value(QStringLiteral("location"));
    if (!location.isEmpty())
        return location;
    const QString name = assets.value(QStringLiteral("name"));
    if (!name.isEmpty())
        return name;
    if (title && !title->isEmpty())
        return *title;
    return humanizeIdentifier(id);
}

StoryNode StoryNode::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    StoryNode n;
    n.id = r.string("id", QString());
    n.title = r.optionalString("title");
    // The node's own "name" key ends up in title; it is distinct from the "name" inside "assets",
    // which roomName reads separately.
    if (!n.title)
        n.title = r.optionalString("name");
    n.text = r.string("text", QString());
    n.noReturn = r.boolean("no_return", false);
    if (const Json* assets = r.object("assets")) {
        for (auto it = assets->begin(); it != assets->end(); ++it) {
            const QString key = json::qstr(it.key());
            // Tested before get, so the failure carries the path of the asset member and not just
            // a type error from the JSON library.
            if (!it.value().is_string())
                json::fail(json::childPath(r.pathOf("assets"), key), "text", it.value());
            n.assets.insert(key, json::qstr(it.value().get<std::string>()));
        }
    }
    if (const Json* segs = r.array("description_segments")) {
        const QString base = r.pathOf("description_segments");
        for (std::size_t i = 0; i < segs->size(); ++i)
            n.descriptionSegments.append(DescriptionSegment::fromJson((*segs)[i], json::indexPath(base, i)));
    }
    if (const Json* choices = r.array("choices")) {
        const QString base = r.pathOf("choices");
        for (std::size_t i = 0; i < choices->size(); ++i)
            n.choices.append(Choice::fromJson((*choices)[i], json::indexPath(base, i)));
    }
    return n;
}

// The key under which the milestone is stored serves as its title when none is given, so a
// milestone always has some label unless the title is written as empty.
MilestoneMetadata MilestoneMetadata::fromJson(const QString& key, const Json& j, const QString& path) {
    ObjectReader r(j, path);
    MilestoneMetadata m;
    m.title = r.string("title", key);
    m.description = r.string("description", QString());
    m.isRequired = r.boolean("is_required", false);
    m.isSecret = r.boolean("is_secret", false);
    m.discoveredNode = r.optionalString("discovered_node");
    m.discoveredFlag = r.optionalString("discovered_flag");
    return m;
}

Json MilestoneMetadata::toJson() const {
    Json j = Json::object();
    j["title"] = json::str(title);
    j["description"] = json::str(description);
    j["is_required"] = isRequired;
    j["is_secret"] = isSecret;
    // The optional keys are left out when unset, so reading the result back gives unset values
    // again and not empty texts.
    if (discoveredNode)
        j["discovered_node"] = json::str(*discoveredNode);
    if (discoveredFlag)
        j["discovered_flag"] = json::str(*discoveredFlag);
    return j;
}

// Falls back to the member's key for the name and to "neutral" for the disposition; the other
// texts default to empty.
NpcRecord NpcRecord::fromJson(const QString& key, const Json& j, const QString& path) {
    ObjectReader r(j, path);
    NpcRecord n;
    n.name = r.string("name", key);
    n.title = r.string("title", QString());
    n.appearance = r.string("appearance", QString());
    n.disposition = r.string("disposition", QStringLiteral("neutral"));
    n.locationRoomId = r.string("location_room_id", QString());
    n.asset = r.string("asset", QString());
    return n;
}

Json NpcRecord::toJson() const {
    Json j = Json::object();
    j["name"] = json::str(name);
    j["title"] = json::str(title);
    j["appearance"] = json::str(appearance);
    j["disposition"] = json::str(disposition);
    j["location_room_id"] = json::str(locationRoomId);
    j["asset"] = json::str(asset);
    return j;
}

StoryCampaign StoryCampaign::fromJson(const Json& j) {
    ObjectReader r(j, QString());
    StoryCampaign s;
    if (const Json* nodes = r.object("nodes")) {
        for (auto it = nodes->begin(); it != nodes->end(); ++it) {
            const QString key = json::qstr(it.key());
            // Stored under the member name, while the node's id comes from its own "id" key. The
            // two are not compared, and a missing "id" is not filled in from the key.
            s.nodes.insert(key, StoryNode::fromJson(it.value(), json::childPath(QStringLiteral("nodes"), key)));
        }
    }
    if (const Json* ms = r.object("milestones")) {
        for (auto it = ms->begin(); it != ms->end(); ++it) {
            // Members that are not objects are skipped here and under "npcs", whereas every member
            // of "nodes" goes to its reader.
            if (!it.value().is_object())
                continue;
            const QString key = json::qstr(it.key());
            s.milestones.insert(key, MilestoneMetadata::fromJson(
                                         key, it.value(), json::childPath(QStringLiteral("milestones"), key)));
        }
    }
    if (const Json* npcs = r.object("npcs")) {
        // NPCs are validated like the rest of the file, but the chapter keeps no table of them.
        for (auto it = npcs->begin(); it != npcs->end(); ++it) {
            if (!it.value().is_object())
                continue;
            const QString key = json::qstr(it.key());
            // The result is dropped on purpose: the call matters for the error it raises on a
            // malformed entry.
            NpcRecord::fromJson(key, it.value(), json::childPath(QStringLiteral("npcs"), key));
        }
    }
    const std::optional<QString> chapterTitle = r.optionalString("chapter_title");
    // "campaign_title" is read only when there is no chapter title, so a chapter that has its own
    // title never gets the campaign's.
    s.title = chapterTitle ? *chapterTitle : r.string("campaign_title", QString());
    s.startingNode = r.string("starting_node", QString());
    return s;
}

// Parsing comes first, so text that is not valid JSON fails before any story field is looked at.
StoryCampaign StoryCampaign::fromText(const QByteArray& utf8) {
    return fromJson(json::parse(utf8));
}

} // namespace talevar
