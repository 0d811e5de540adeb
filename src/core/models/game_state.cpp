/*
 * Converts a player's state to and from JSON, derives the score from its flags, and builds new
 * session snapshots from old ones. A GameState is not edited in place: copyWith copies it and
 * overwrites the fields set in a GameStateChanges. resolveAsset depends on the active campaign and
 * chapter of the snapshot it is called on, so the same reference can give another path after a
 * chapter change.
 */
#include "core/models/game_state.h"

#include "core/util/text.h"

#include <QRegularExpression>

namespace talevar {

// Writes every field even when empty, so the result can go straight back through fromJson;
// RunState::restarted relies on that round trip.
Json PlayerState::toJson() const {
    Json j = Json::object();
    j["protagonist"] = protagonist.toJson();
    j["wealth"] = wealth;
    Json inv = Json::array();
    for (const InventoryItem& item : inventory)
        inv.push_back(item.toJson());
    // Moved because a plain assignment would copy the whole array, which is not used again.
    j["inventory"] = std::move(inv);
    Json fl = Json::object();
    for (const auto& [k, v] : flags)
        fl[k.toStdString()] = v;
    j["flags"] = std::move(fl);
    return j;
}

PlayerState PlayerState::fromJson(const Json& j, const QString& path) {
    json::ObjectReader r(j, path);
    const Json* protagonist = r.object("protagonist");
    // The character has no default to fall back on, unlike wealth (0), inventory and flags
    // (empty), so its absence ends the read with the full path in the message.
    if (!protagonist)
        throw FormatError(r.pathOf("protagonist") + QStringLiteral(": required"));
    PlayerState s;
    s.protagonist = Protagonist::fromJson(*protagonist, r.pathOf("protagonist"));
    s.wealth = r.whole64("wealth", 0);
    if (const Json* inv = r.array("inventory")) {
        for (std::size_t i = 0; i < inv->size(); ++i)
            s.inventory.append(InventoryItem::fromJson((*inv)[i], json::indexPath(r.pathOf("inventory"), i)));
    }
    if (const Json* flags = r.object("flags")) {
        // A flag with another type, such as 1 or "true", is not rejected: its name is kept with
        // the value false. Testing the type first keeps get<bool> from throwing.
        for (auto it = flags->begin(); it != flags->end(); ++it)
            s.flags.insert(json::qstr(it.key()), it.value().is_boolean() && it.value().get<bool>());
    }
    return s;
}

QStringList PlayerState::itemIds() const {
    QStringList ids;
    ids.reserve(inventory.size());
    for (const InventoryItem& item : inventory)
        ids.append(item.id);
    return ids;
}

// With three flags of which two are true, the result is 100; a flag stored as false adds nothing.
int PlayerState::score() const {
    int trueFlags = 0;
    for (const auto& [name, value] : flags)
        if (value)
            ++trueFlags;
    return 50 * trueFlags;
}

// Starts from a full copy, so the receiver stays as it was. Because an unset field means "keep", a
// change can replace the campaign, chapter, story, player state or last roll but cannot clear
// them.
GameState GameState::copyWith(const GameStateChanges& c) const {
    GameState s = *this;
    if (c.activeCampaign)
        s.activeCampaign = c.activeCampaign;
    if (c.activeChapter)
        s.activeChapter = c.activeChapter;
    if (c.story)
        s.story = c.story;
    // Only the pointer is copied, so both snapshots share one player state; this works because the
    // pointee is const.
    if (c.playerState)
        s.playerState = c.playerState;
    if (c.currentNodeId)
        s.currentNodeId = *c.currentNodeId;
    if (c.currentRoomName)
        s.currentRoomName = *c.currentRoomName;
    if (c.resolvedDescription)
        s.resolvedDescription = *c.resolvedDescription;
    if (c.moves)
        s.moves = *c.moves;
    if (c.score)
        s.score = *c.score;
    if (c.illustrationAsset)
        s.illustrationAsset = *c.illustrationAsset;
    if (c.availableChoices)
        s.availableChoices = *c.availableChoices;
    if (c.allCurrentChoices)
        s.allCurrentChoices = *c.allCurrentChoices;
    if (c.lastRollOutcome)
        s.lastRollOutcome = c.lastRollOutcome;
    if (c.isRolling)
        s.isRolling = *c.isRolling;
    if (c.isInGame)
        s.isInGame = *c.isInGame;
    if (c.visitedNodeIds)
        s.visitedNodeIds = *c.visitedNodeIds;
    return s;
}

namespace {

// A bundle or network reference, or a path that stays below the folder it is joined to.
bool isInsideReference(const QString& asset) {
    if (asset.startsWith(QLatin1String("assets/")) || asset.startsWith(QLatin1String("http://")) ||
        asset.startsWith(QLatin1String("https://")))
        return true;
    // Leading slashes go first because resolveAsset also drops them before joining, so "/hall.jpg"
    // is judged as "hall.jpg".
    QString relative = asset;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return relative.isEmpty() || staysInsideFolder(relative);
}

} // namespace

// With campaign path "campaigns/demo/" and chapter path "/ch1/", "/hall.jpg" becomes
// "campaigns/demo/ch1/hall.jpg". An empty or refused reference falls through to the campaign's
// cover, or to a built-in scene when no campaign is active.
QString GameState::resolveAsset(const QString& asset) const {
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    static const QRegularExpression leadingSlashes(QStringLiteral("^/+"));
    static const QRegularExpression outerSlashes(QStringLiteral("^/+|/+$"));

    // A campaign on disk may only show pictures inside its own folder; a reference that climbs
    // out counts as absent.
    const bool onDisk = activeCampaign && !activeCampaign->isBundled;
    if (!asset.isEmpty() && !(onDisk && !isInsideReference(asset))) {
        if (asset.startsWith(QLatin1String("assets/")) || asset.startsWith(QLatin1String("http://")) ||
            asset.startsWith(QLatin1String("https://")))
            return asset;
        const QString relative = QString(asset).remove(leadingSlashes);
        if (!activeCampaign)
            return QStringLiteral("assets/campaigns/sunken_vault/") + relative;
        const QString base = QString(activeCampaign->path).remove(trailingSlashes);
        if (!activeChapter)
            return base + QLatin1Char('/') + relative;
        // These prefixes mark pictures shared by the whole campaign, so the chapter folder is left
        // out: "item_key.png" gives "campaigns/demo/item_key.png".
        if (relative.startsWith(QLatin1String("item_")) || relative.startsWith(QLatin1String("default_")))
            return base + QLatin1Char('/') + relative;
        const QString chapter = QString(activeChapter->path).remove(outerSlashes);
        return base + QLatin1Char('/') + chapter + QLatin1Char('/') + relative;
    }
    if (!activeCampaign)
        return QStringLiteral("assets/campaigns/sunken_vault/default_scene.jpg");
    const QString base = QString(activeCampaign->path).remove(trailingSlashes);
    const QString cover = QString(activeCampaign->coverAsset).remove(leadingSlashes);
    // The cover comes from the manifest, so on disk it gets its own folder check and is replaced
    // by the fixed name "cover.jpg" when it fails.
    if (onDisk && !cover.isEmpty() && !staysInsideFolder(cover))
        return base + QStringLiteral("/cover.jpg");
    return base + QLatin1Char('/') + cover;
}

} // namespace talevar
