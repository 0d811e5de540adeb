/*
 * Writes a small starter campaign to disk: a fixed chapter held as a raw string, and a manifest
 * built around the slug the user gives. runNew settles the arguments, the slug and the target
 * folder first and starts writing after all three have passed, so a refused call leaves the disk
 * as it was. The manifest and the chapter text are separate sources that must agree on the chapter
 * folder, the item key and the title.
 */
#include "cli/cli_new.h"

#include "core/services/atomic_file.h"
#include "core/util/text.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace talevar::cli {

namespace {

// The second paragraph describes the nodes of kStory, so a change to that chapter, such as
// dropping the locked choice, needs a change here too.
const QString kUsage =
    QStringLiteral("usage: talevar-cli new SLUG [DIR]\n"
                   "\n"
                   "Writes a campaign of one chapter to start from, into DIR (default: ./SLUG), which must not\n"
                   "exist or be empty. Its few nodes show a room, a skill check whose failure is routed to an\n"
                   "ending, an item, a locked choice, a flag, a milestone and an ending; it passes check and\n"
                   "randomtest as written. SLUG: lower-case letters, digits, \"_\" and \"-\".\n"
                   "The file format is described in docs/format.md.");

// The chapter, in the order an author reads it.
const char* const kStory = R"json({
  "chapter_title": "The Old Gate",
  "starting_node": "gate",
  "nodes": {
    "gate": {
      "id": "gate",
      "assets": {"location": "Old Gate"},
      "text": "A gate of black iron bars the road. A lantern hangs on a hook; a wall runs beside it.",
      "choices": [
        {"id": "take_lantern", "text": "Take the lantern", "target_node": "gate",
         "conditions": ["!inventory.items.includes('lantern')"],
         "actions": [{"type": "ADD_INVENTORY", "key": "lantern", "value": "Lantern"}]},
        {"id": "climb_wall", "text": "Climb the wall", "type": "roll",
         "roll_details": {"attribute": "strength", "skill": "athletics", "dc": 12,
                          "success_node": "courtyard", "failure_node": "fallen",
                          "failure_actions": [{"type": "DEAL_DAMAGE", "formula": "1d4"}]}},
        {"id": "enter_tunnel", "text": "Go through the tunnel", "target_node": "courtyard",
         "conditions": ["inventory.items.includes('lantern')"],
         "lock_reason": "It is too dark without a light."}
      ]
    },
    "fallen": {
      "id": "fallen",
      "assets": {"location": "Old Gate"},
      "text": "You slip and fall hard. Night closes over you.",
      "choices": [
        {"id": "restart_chapter", "text": "Try again"}
      ]
    },
    "courtyard": {
      "id": "courtyard",
      "assets": {"location": "Courtyard"},
      "description_segments": [
        {"text": "An empty courtyard. A bell hangs in the tower. "},
        {"text": "Your lantern shows a rope beside it.", "condition": "inventory.items.includes('lantern')"}
      ],
      "choices": [
        {"id": "ring_bell", "text": "Ring the bell", "target_node": "tower",
         "actions": [{"type": "SET_FLAG", "key": "rang_bell", "value": true}]}
      ]
    },
    "tower": {
      "id": "tower",
      "assets": {"location": "Bell Tower"},
      "text": "The bell rings over the valley. Your story begins here."
    }
  },
  "milestones": {
    "rang_bell": {"title": "Ring the bell", "description": "Wake the valley.", "is_required": true}
  }
}
)json";

// Builds campaign.json in memory. The slug serves as both id and slug, and the title is derived
// from it, while the rest is placeholder text for the author to replace.
QString campaignText(const QString& slug) {
    Json chapter = Json::object();
    chapter["id"] = "chapter_01";
    chapter["number"] = 1;
    chapter["title"] = "The Old Gate";
    // Must stay equal to the folder name in the story.json path that runNew writes, or the
    // manifest would point at a chapter folder that does not exist.
    chapter["path"] = "chapter_01";
    Json lantern = Json::object();
    lantern["name"] = "Lantern";
    lantern["category"] = "tool";
    lantern["description"] = "A small iron lantern.";
    Json items = Json::object();
    // The same key that the take_lantern choice adds and the conditions in kStory test for;
    // renaming it means renaming it there as well.
    items["lantern"] = std::move(lantern);
    Json campaign = Json::object();
    campaign["id"] = json::str(slug);
    campaign["slug"] = json::str(slug);
    // replace() edits in place and slug is const, hence the temporary copy. For the slug
    // "old-gate", humanizeIdentifier receives "old_gate".
    campaign["title"] = json::str(humanizeIdentifier(QString(slug).replace(QLatin1Char('-'), QLatin1Char('_'))));
    campaign["author"] = "Your Name";
    campaign["description"] = "A new campaign.";
    campaign["chapters"] = Json::array({std::move(chapter)});
    campaign["items"] = std::move(items);
    // dump(2) indents by two spaces and ends without a line break, so one is added.
    return QString::fromStdString(campaign.dump(2)) + QLatin1Char('\n');
}

// Creates the parent folders as needed, then writes the file; either failure ends the command
// through failBadInput.
void write(const QString& path, const QByteArray& bytes) {
    QString error;
    // When mkpath fails, the write is not tried and error stays empty, so the message then ends
    // after the path, without a colon.
    if (!QDir().mkpath(QFileInfo(path).path()) || !writeFileAtomically(path, bytes, &error))
        failBadInput(QStringLiteral("cannot write %1%2").arg(path, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
}

} // namespace

int runNew(const CliContext&, const QStringList& args) {
    const Arguments a(args, {}, {});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    const QStringList positionals = a.positionals();
    // The slug is required and DIR optional, so one or two positionals are accepted.
    if (positionals.isEmpty() || positionals.size() > 2)
        failBadInput(QStringLiteral("usage: talevar-cli new SLUG [DIR]"));
    const QString slug = positionals.first();
    // The slug becomes a folder name and the key of saved progress: nothing that leaves the folder.
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,63}$"));
    // One letter or digit, then at most 63 more characters that may also be "_" or "-": "gate-2"
    // passes, while "-gate", "Gate" and an empty slug are refused.
    if (!safe.match(slug).hasMatch())
        failBadInput(QStringLiteral("slug \"%1\": use lower-case letters, digits, \"_\" and \"-\", starting with a "
                                    "letter or digit")
                         .arg(slug));
    // A DIR given by the user is not held to the slug's pattern; without one the slug itself is
    // the folder, relative to the current one.
    const QString folder = cleanFolderPath(positionals.size() == 2 ? positionals.at(1) : slug);
    const QFileInfo info(folder);
    // A missing folder and an empty one are both accepted, a plain file is not. Hidden makes a
    // folder that holds just ".git" count as filled, and NoDotAndDotDot keeps "." and ".." from
    // making every folder look filled.
    if (info.exists() && (!info.isDir() || !QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)))
        failBadInput(QStringLiteral("%1 exists and is not an empty folder; nothing was written").arg(folder));

    // The chapter goes first, so campaign.json appears once the chapter it names is in place. This
    // call also creates the campaign folder itself, as the parent of chapter_01.
    write(folder + QStringLiteral("/chapter_01/story.json"), QByteArray(kStory));
    write(folder + QStringLiteral("/campaign.json"), campaignText(slug).toUtf8());
    printLine(QStringLiteral("wrote %1/campaign.json and %1/chapter_01/story.json").arg(folder));
    printLine(QStringLiteral("next: talevar-cli check %1 && talevar-cli randomtest %1").arg(folder));
    return kExitOk;
}

} // namespace talevar::cli
