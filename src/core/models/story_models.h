#pragma once

#include "core/json/json_reader.h"
#include "core/util/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace talevar {

// One effect of a choice or check branch. `value` is kept exactly as decoded
// (null means absent).
struct GameAction {
    QString type = QStringLiteral("NONE");
    std::optional<QString> key;
    Json value; // null when absent
    std::optional<QString> formula;
    std::optional<QString> description;
    std::optional<QString> asset;

    static GameAction fromJson(const Json& json, const QString& path = {});
};

struct RollDetails {
    QString attribute = QStringLiteral("dexterity");
    std::optional<QString> skill;
    int dc = 10;
    QString successNode;
    QString failureNode;
    QList<GameAction> successActions;
    QList<GameAction> failureActions;

    static RollDetails fromJson(const Json& json, const QString& path = {});
};

struct Choice {
    QString id;
    QString text;
    QStringList conditions;
    QString type = QStringLiteral("navigate");
    std::optional<QString> targetNode;
    std::optional<RollDetails> rollDetails;
    QList<GameAction> actions;
    std::optional<QString> lockReason;

    static Choice fromJson(const Json& json, const QString& path = {});
};

struct DescriptionSegment {
    QString text;
    QString condition = QStringLiteral("always");

    static DescriptionSegment fromJson(const Json& json, const QString& path = {});
};

struct StoryNode {
    QString id;
    std::optional<QString> title;
    QString text;
    QList<DescriptionSegment> descriptionSegments;
    QList<Choice> choices;
    OrderedMap<QString, QString> assets;
    // "no_return": true: a reader cannot take back choices to before this node.
    bool noReturn = false;

    // Label of the node as a place: "location" asset, "name" asset, title, humanized id.
    QString roomName() const;
    // Asset value, or an empty text when the node has none under that name.
    QString asset(const QString& name) const { return assets.value(name); }

    static StoryNode fromJson(const Json& json, const QString& path = {});
};

struct MilestoneMetadata {
    QString title;
    QString description;
    bool isRequired = false;
    bool isSecret = false;
    std::optional<QString> discoveredNode;
    std::optional<QString> discoveredFlag;

    static MilestoneMetadata fromJson(const QString& key, const Json& json, const QString& path = {});
    Json toJson() const;
};

struct NpcRecord {
    QString name;
    QString title;
    QString appearance;
    QString disposition = QStringLiteral("neutral");
    QString locationRoomId;
    QString asset;

    static NpcRecord fromJson(const QString& key, const Json& json, const QString& path = {});
    Json toJson() const;
};

// One parsed chapter file. Node ids are the keys of the file's "nodes" object.
struct StoryCampaign {
    QString title;
    QString startingNode;
    OrderedMap<QString, StoryNode> nodes;
    OrderedMap<QString, MilestoneMetadata> milestones;

    // Throws FormatError for any value of the wrong type.
    static StoryCampaign fromJson(const Json& json);
    // Decodes and reads chapter text; throws FormatError for bad JSON or content.
    static StoryCampaign fromText(const QByteArray& utf8);
};

} // namespace talevar
