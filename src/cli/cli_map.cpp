/*
 * Lays out a chapter's rooms as a map and writes it as a PNG picture or as JSON. runMap checks the
 * options first, then resolves campaign and chapter, has readChapter parse the story, and turns
 * --visited into a list of node ids plus a current node. Both outputs start from those same three
 * values: mapToJson computes the layout and links itself, while renderLocationMapImage draws the
 * picture with the chosen palette.
 */
#include "cli/cli_map.h"

#include "core/map/location_map_layout.h"
#include "core/state/story_loader.h"
#include "mapdraw/map_canvas_painter.h"

#include <QImage>
#include <QSet>

#include <memory>

namespace talevar::cli {

namespace {

const QString kUsage =
    QStringLiteral("usage: talevar-cli map CAMPAIGN [--chapter ID|PATH|NUMBER] [--visited all|ID,...] (--png FILE [--theme NAME] | --json)\n"
                   "\n"
                   "Draws the location map of a chapter as the game's \"Map\" sheet does, so the room graph of\n"
                   "a whole chapter can be seen at once.\n"
                   "  CAMPAIGN          a campaign folder, or the slug or id of an installed or shipped campaign\n"
                   "  --chapter C       chapter id, folder or number (default: the first installed chapter)\n"
                   "  --visited V       \"all\" (the default: every node, the starting room marked current) or\n"
                   "                    node ids separated by commas in visiting order, the last one current\n"
                   "  --png FILE        write the map as a PNG picture\n"
                   "  --theme NAME      the colours of the picture: dark (the default), light, sepia or\n"
                   "                    high-contrast\n"
                   "  --json            print the rooms, the links between them and the positions");

// Three failures are told apart, each ending as bad input with the chapter's label: the text
// cannot be loaded, it is empty, or it does not parse. The fail functions do not return, so no
// path leaves without a story.
std::shared_ptr<const StoryCampaign> readChapter(const CampaignManifest& campaign, const ChapterManifest& chapter) {
    const QString file = chapterFileLabel(campaign, chapter);
    // Declared outside the try blocks because the parse step needs it, and failUnreadable takes it
    // along with the error.
    QByteArray text;
    try {
        text = loadChapterStoryText(campaign, chapter);
    } catch (const std::exception& e) {
        failBadInput(QStringLiteral("%1: cannot read the chapter: %2").arg(file, QString::fromUtf8(e.what())));
    }
    if (text.isEmpty())
        failBadInput(QStringLiteral("%1: the chapter has no story content").arg(file));
    try {
        return std::make_shared<const StoryCampaign>(StoryCampaign::fromText(text));
    } catch (const FormatError& e) {
        failUnreadable(file, text, e);
    }
}

Json mapToJson(const StoryCampaign& story, const QStringList& visited, const QString& current) {
    const GraphLayout layout = computeGraphLayout(story, visited);
    const MapRoomIndex index(story);
    // One list for each room, at the same position as in index.rooms(). Several nodes can share a
    // room, so the loop below groups node ids by room number.
    QList<QStringList> nodesOfRoom(index.rooms().size());
    for (const auto& [id, node] : story.nodes)
        nodesOfRoom[index.roomOfNode(id)].append(id);
    // Collected as a set of room numbers, so the loop over rooms can test each one directly.
    QSet<int> visitedRooms;
    for (const int r : index.visitedRooms(visited))
        visitedRooms.insert(r);

    Json rooms = Json::array();
    Json links = Json::array();
    for (int r = 0; r < index.rooms().size(); ++r) {
        const QString& name = index.rooms().at(r);
        Json nodes = Json::array();
        for (const QString& id : nodesOfRoom.at(r))
            nodes.push_back(json::str(id));
        Json position;
        // A room the layout gave no position keeps the default Json and prints null, so a reader
        // must not expect coordinates for every room.
        if (const QPointF* at = layout.positions.find(name))
            position = Json::array({at->x(), at->y()});
        rooms.push_back(Json{{"name", json::str(name)},
                             {"nodes", std::move(nodes)},
                             {"visited", visitedRooms.contains(r)},
                             {"position", std::move(position)}});
        // Gathered for every room, visited or not. The passages further down come from mapLinks,
        // which is also given the visited nodes and the positions, so the two lists can differ.
        for (const int to : index.linksFrom(r))
            links.push_back(Json{{"from", json::str(name)}, {"to", json::str(index.rooms().at(to))}});
    }
    Json passages = Json::array();
    for (const MapLink& link : mapLinks(story, visited, layout.positions))
        passages.push_back(Json{{"from", json::str(link.from)}, {"to", json::str(link.to)}, {"two_way", link.twoWay}});

    // The lookup may find nothing, for instance when a story's starting node is not among its
    // nodes; current_room is then null.
    const StoryNode* currentNode = story.nodes.find(current);
    Json j = Json::object();
    j["title"] = json::str(story.title);
    j["width"] = layout.width;
    j["height"] = layout.height;
    j["current_room"] = currentNode ? json::str(mapRoomOf(*currentNode)) : Json();
    j["rooms"] = std::move(rooms);
    j["links"] = std::move(links);
    j["passages"] = std::move(passages);
    return j;
}

} // namespace

int runMap(const CliContext& context, const QStringList& args) {
    const Arguments a(args, {QStringLiteral("--chapter"), QStringLiteral("--visited"), QStringLiteral("--png"),
                        QStringLiteral("--theme")},
                      {QStringLiteral("--json")});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("map CAMPAIGN"));
    const std::optional<QString> png = a.value(QStringLiteral("--png"));
    const bool asJson = a.isSet(QStringLiteral("--json"));
    // Exactly one output must be chosen. Both given compares true with true and neither compares
    // false with false, so both cases fail; one alone passes.
    if (bool(png) == asJson)
        failBadInput(QStringLiteral("give either --png FILE or --json"));
    const std::optional<QString> themeName = a.value(QStringLiteral("--theme"));
    if (themeName && asJson)
        failBadInput(QStringLiteral("--theme colours the --png picture; --json has no colours"));
    // Resolved before any campaign is read, so a mistyped theme fails early. "dark" has to stay a
    // name that Palette knows: the message below dereferences themeName, which is empty when the
    // default was used.
    const std::optional<Palette> palette = Palette::named(themeName.value_or(QStringLiteral("dark")));
    if (!palette)
        failBadInput(QStringLiteral("--theme: no theme \"%1\"; the themes are %2")
                         .arg(*themeName, Palette::names().join(QStringLiteral(", "))));

    const CampaignStorageService campaigns(context.bundle, context.paths);
    const CampaignManifest campaign = campaignNamed(a.positionals().first(), campaigns);
    const ChapterManifest chapter = chapterOrFirst(campaign, a.value(QStringLiteral("--chapter")));
    const std::shared_ptr<const StoryCampaign> story = readChapter(campaign, chapter);

    QStringList visited;
    QString current;
    const QString visitedOption = a.value(QStringLiteral("--visited")).value_or(QStringLiteral("all"));
    // Every node counts as visited, listed in the order of the story's node map and not in playing
    // order, which is why the current node is taken from startingNode and not from the end of the
    // list.
    if (visitedOption == QLatin1String("all")) {
        for (const auto& [id, node] : story->nodes)
            visited.append(id);
        current = story->startingNode;
    } else {
        // Empty parts are dropped, so "a,,b" gives a and b. Ids are not trimmed: in "a, b" the
        // second id starts with a space and has to match a node that way.
        for (const QString& id : visitedOption.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (!story->nodes.contains(id))
                failBadInput(QStringLiteral("--visited: chapter \"%1\" has no node \"%2\"").arg(chapter.title, id));
            // Keeps the first mention of an id, so each node stands in the list once.
            if (!visited.contains(id))
                visited.append(id);
        }
        // Reached with an empty value or with commas alone, and it guards last(), which needs a
        // non-empty list.
        if (visited.isEmpty())
            failBadInput(QStringLiteral("--visited needs \"all\" or at least one node id"));
        current = visited.last();
    }

    if (asJson) {
        printJson(mapToJson(*story, visited, current));
        return kExitOk;
    }
    const QImage image = renderLocationMapImage(story, visited, current, *palette);
    // The format is fixed by the argument, not by the extension: a file named map.jpg would still
    // hold PNG data. save returns false when the picture cannot be written.
    if (!image.save(*png, "PNG"))
        failBadInput(QStringLiteral("cannot write %1").arg(*png));
    printLine(QStringLiteral("%1 (%2 x %3)").arg(*png).arg(image.width()).arg(image.height()));
    return kExitOk;
}

} // namespace talevar::cli
