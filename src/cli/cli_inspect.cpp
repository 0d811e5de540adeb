/*
 * Turns a story, character, campaign or catalogue into one JSON document showing the parsed model
 * instead of the author's text. runInspect picks a branch by its first positional and hands a
 * lambda to readOrFail, which runs it and ends the command when the content is malformed. The
 * converters nest: storyToJson calls nodeToJson for each node, which calls choiceToJson, and
 * choices and rolls share actionsToJson. Printing comes last, so a failed read prints no partial
 * document.
 */
#include "cli/cli_inspect.h"

#include "core/services/campaign_store_client.h"

#include <QFileInfo>

namespace talevar::cli {

namespace {

// The kinds are spelled out here, in the positional message of runInspect, in its branches and in
// its closing error, so a new kind has to be added to each of them.
const QString kUsage =
    QStringLiteral("usage: talevar-cli inspect story FILE\n"
                   "       talevar-cli inspect character FILE\n"
                   "       talevar-cli inspect campaign DIR\n"
                   "       talevar-cli inspect catalogue FILE\n"
                   "\n"
                   "Prints the file as the application reads it, with every default applied, as one\n"
                   "compact JSON document on standard output.\n"
                   "  story FILE      a chapter story file (story.json or chapter.json)\n"
                   "  character FILE  a character record, or a file holding a \"protagonist\" member\n"
                   "  campaign DIR    a campaign folder on disk (the folder holding campaign.json)\n"
                   "  catalogue FILE  a store catalogue (what a campaign server answers to /api/v1/campaigns),\n"
                   "                  refused when the store would show nothing or could not check a package");

// Absent text becomes null instead of "", so a reader can tell a field that was left out from one
// that is present but empty.
Json optionalText(const std::optional<QString>& text) {
    return text ? json::str(*text) : Json();
}

// value is assigned as it stands, without conversion to text, while the optional fields are
// written even when absent, as null. Each action therefore prints the same set of keys.
Json actionToJson(const GameAction& action) {
    Json j = Json::object();
    j["type"] = json::str(action.type);
    j["key"] = optionalText(action.key);
    j["value"] = action.value;
    j["formula"] = optionalText(action.formula);
    j["description"] = optionalText(action.description);
    j["asset"] = optionalText(action.asset);
    return j;
}

// Starting from Json::array() matters: no actions gives [], where a default Json would give null.
Json actionsToJson(const QList<GameAction>& actions) {
    Json list = Json::array();
    for (const GameAction& action : actions)
        list.push_back(actionToJson(action));
    return list;
}

// A choice without a roll gets null for the whole object. With a roll, both outcomes are written,
// and an outcome without actions shows [].
Json rollToJson(const std::optional<RollDetails>& roll) {
    if (!roll)
        return Json();
    Json j = Json::object();
    j["attribute"] = json::str(roll->attribute);
    j["skill"] = optionalText(roll->skill);
    j["dc"] = roll->dc;
    j["success_node"] = json::str(roll->successNode);
    j["failure_node"] = json::str(roll->failureNode);
    j["success_actions"] = actionsToJson(roll->successActions);
    j["failure_actions"] = actionsToJson(roll->failureActions);
    return j;
}

Json choiceToJson(const Choice& choice) {
    Json j = Json::object();
    j["id"] = json::str(choice.id);
    j["text"] = json::str(choice.text);
    // Built as a local and then moved in, which spares a copy of the list.
    Json conditions = Json::array();
    for (const QString& condition : choice.conditions)
        conditions.push_back(json::str(condition));
    j["conditions"] = std::move(conditions);
    j["type"] = json::str(choice.type);
    j["target_node"] = optionalText(choice.targetNode);
    j["roll_details"] = rollToJson(choice.rollDetails);
    j["actions"] = actionsToJson(choice.actions);
    j["lock_reason"] = optionalText(choice.lockReason);
    return j;
}

Json nodeToJson(const StoryNode& node) {
    Json j = Json::object();
    j["id"] = json::str(node.id);
    j["title"] = optionalText(node.title);
    j["text"] = json::str(node.text);
    // Comes from a method of the node, not a plain field, so it shows the room name the model
    // settles on.
    j["room_name"] = json::str(node.roomName());
    Json assets = Json::object();
    for (const auto& [name, reference] : node.assets)
        assets[name.toStdString()] = json::str(reference);
    j["assets"] = std::move(assets);
    Json segments = Json::array();
    // Each inner pair starts with a string, so the nested braces build an object with two members
    // and not an array of arrays.
    for (const DescriptionSegment& segment : node.descriptionSegments)
        segments.push_back(Json{{"text", json::str(segment.text)}, {"condition", json::str(segment.condition)}});
    j["description_segments"] = std::move(segments);
    Json choices = Json::array();
    for (const Choice& choice : node.choices)
        choices.push_back(choiceToJson(choice));
    j["choices"] = std::move(choices);
    return j;
}

Json characterToJson(const Protagonist& p) {
    // The attribute map only supplies the labels here: score goes unused, and the printed number
    // is what getModifier returns for the lower-case label. The output key keeps the label's own
    // spelling.
    Json modifiers = Json::object();
    for (const auto& [label, score] : p.attributes.toMap())
        modifiers[label.toStdString()] = p.attributes.getModifier(label.toLower());
    Json skills = Json::object();
    for (const auto& [label, rank] : p.skills.toMap())
        skills[label.toStdString()] = rank;
    Json j = Json::object();
    // record is the character's own toJson form; the members after it are read back through the
    // model's methods and sit beside it so that they cannot be mistaken for record fields.
    j["record"] = p.toJson();
    j["effective_portrait_path"] = json::str(p.effectivePortraitPath());
    j["modifiers"] = std::move(modifiers);
    j["skills"] = std::move(skills);
    return j;
}

Json campaignToJson(const CampaignManifest& campaign) {
    Json items = Json::object();
    for (const auto& [id, item] : campaign.items)
        items[id.toStdString()] = item.toJson();
    Json chapters = Json::array();
    // installedChapters does the filtering; a campaign with none installed prints [] and is no
    // error here.
    for (const ChapterManifest& chapter : campaign.installedChapters())
        chapters.push_back(chapter.toJson());
    Json j = Json::object();
    j["record"] = campaign.toJson();
    j["items"] = std::move(items);
    j["resolved_cover_path"] = json::str(campaign.resolvedCoverPath());
    j["installed_chapters"] = std::move(chapters);
    return j;
}

// The catalogue as the store reads it: a list of entries, each with the values the store shows
// and the package check it makes. Fails when the store would show no campaigns (not a list) or
// would refuse to install one (a package_sha256 or package_size it cannot use).
Json catalogueToJson(const Json& catalogue) {
    // An empty optional means the document is not a list of campaigns at all. A list without
    // entries passes and prints [].
    const std::optional<QList<Json>> entries = catalogEntries(catalogue);
    if (!entries)
        json::fail(QString(), "a list of campaigns", catalogue);
    Json list = Json::array();
    for (qsizetype i = 0; i < entries->size(); ++i) {
        const CatalogEntry e = CatalogEntry::fromJson(entries->at(i));
        // One unusable package check refuses the whole catalogue, including the entries already
        // converted. The index counts from zero, so a problem in the second entry is reported with
        // index 1.
        if (!e.package.problem.isEmpty())
            throw FormatError(json::indexPath(QString(), static_cast<std::size_t>(i)) + QStringLiteral(": ") +
                              e.package.problem);
        Json j = Json::object();
        j["slug"] = json::str(e.slug);
        j["id"] = json::str(e.id);
        j["title"] = json::str(e.title);
        j["author"] = json::str(e.author);
        j["size"] = json::str(e.size);
        j["description"] = json::str(e.description);
        j["version"] = optionalText(e.version);
        j["cover_url"] = optionalText(e.coverUrl);
        j["download_url"] = json::str(e.downloadUrl);
        // The digest is printed as hex, two characters for each byte; null means the entry gave
        // none.
        j["package_sha256"] = e.package.sha256 ? json::str(QString::fromLatin1(e.package.sha256->toHex())) : Json();
        j["package_size"] = e.package.size ? Json(static_cast<std::int64_t>(*e.package.size)) : Json();
        list.push_back(std::move(j));
    }
    return list;
}

// Reading failures of the author's file end the command with the file and the JSON path.
template <typename Read> Json readOrFail(const QString& file, Read read) {
    // The callable runs inside the try, so parsing and conversion are both covered. Only
    // FormatError is translated: a CliError, such as readCampaignFolder throws for an unreadable
    // file, passes through with its own message and status.
    try {
        return read();
    } catch (const FormatError& e) {
        failBadInput(file + QStringLiteral(": ") + e.message());
    }
}

} // namespace

Json storyToJson(const StoryCampaign& story) {
    Json nodes = Json::object();
    for (const auto& [key, node] : story.nodes)
        nodes[key.toStdString()] = nodeToJson(node);
    Json milestones = Json::object();
    for (const auto& [key, milestone] : story.milestones)
        milestones[key.toStdString()] = milestone.toJson();
    Json j = Json::object();
    j["title"] = json::str(story.title);
    // Copied as the story holds it; nothing here checks that nodes has an entry of that name.
    j["starting_node"] = json::str(story.startingNode);
    j["nodes"] = std::move(nodes);
    j["milestones"] = std::move(milestones);
    return j;
}

int runInspect(const CliContext&, const QStringList& args) {
    const Arguments a(args, {});
    // Tested before the positionals are counted, so asking for help works without a kind or a
    // path.
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(2, QStringLiteral("inspect story|character|campaign|catalogue PATH"));
    const QString kind = a.positionals().at(0);
    const QString path = a.positionals().at(1);

    if (kind == QLatin1String("story")) {
        // Read outside readOrFail because readInputFile already ends the command with a message
        // naming the file.
        const QByteArray bytes = readInputFile(path);
        printJson(readOrFail(path, [&] { return storyToJson(StoryCampaign::fromText(bytes)); }));
    } else if (kind == QLatin1String("character")) {
        const QByteArray bytes = readInputFile(path);
        printJson(readOrFail(path, [&] { return characterToJson(Protagonist::fromStoredJson(json::parse(bytes))); }));
    } else if (kind == QLatin1String("campaign")) {
        // The path must be the folder itself; naming its campaign.json directly is refused here.
        if (!QFileInfo(path).isDir())
            failBadInput(QStringLiteral("%1: not a campaign folder").arg(path));
        // Serves only the error message, while the reader gets the path as typed. Cleaning first
        // turns "tales/" into "tales/campaign.json", without a doubled separator.
        const QString manifest = cleanFolderPath(path) + QStringLiteral("/campaign.json");
        printJson(readOrFail(manifest, [&] { return campaignToJson(readCampaignFolder(path)); }));
    } else if (kind == QLatin1String("catalogue")) {
        const QByteArray bytes = readInputFile(path);
        printJson(readOrFail(path, [&] { return catalogueToJson(json::parse(bytes)); }));
    } else {
        failBadInput(QStringLiteral("inspect needs story, character, campaign or catalogue, not \"%1\"").arg(kind));
    }
    return kExitOk;
}

} // namespace talevar::cli
