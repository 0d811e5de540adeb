/*
 * Plays a campaign in the terminal or from a list of choice ids, driving a GameController. runPlay
 * resolves the campaign, chapter and character, sets up the controller with seed and journal,
 * starts the run and hands it to a PlaySession, which prints states and passes choices on. Typed
 * numbers and --choose ids both end in PlaySession::take, which waits for the saves and then shows
 * the new state. The session reads the state from the controller each time, and a step replaces
 * that state, so a reference into it must not be kept across a step.
 */
#include "cli/cli_play.h"

#include "cli/cli_journal.h"
#include "core/journal/run_journal.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "core/services/data_paths.h"
#include "core/state/choice_text.h"
#include "core/state/game_controller.h"
#include "core/state/providers.h"
#include "core/state/story_loader.h"
#include "core/util/platform.h"
#include "core/util/text.h"

#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace talevar::cli {

namespace {

const QString kUsage =
    QStringLiteral("usage: talevar-cli play CAMPAIGN [--chapter ID|PATH|NUMBER] [--character FILE|NAME]\n"
                   "                        [--overwrite] [--restart] [--seed N] [--choose ID]... [--json]\n"
                   "                        [--transcript FILE]\n"
                   "\n"
                   "Plays a campaign as the application does: the run starts through the game controller,\n"
                   "and progress and the last session are saved in the documents folder after every step\n"
                   "(TALEVAR_DOCUMENTS_DIR when set). A character with saved progress continues where it was.\n"
                   "  CAMPAIGN            a campaign folder, or the slug or id of an installed or shipped campaign\n"
                   "  --chapter C         chapter id, folder or number (default: the first installed chapter)\n"
                   "  --character C       a character file or a character's name (default: the campaign's\n"
                   "                      default character, else the first known character)\n"
                   "  --overwrite         let a character FILE replace the saved character of the same\n"
                   "                      name, with its progress in every campaign (refused otherwise)\n"
                   "  --restart           start this campaign afresh for the character, also after it was\n"
                   "                      completed; its progress in other campaigns is kept\n"
                   "  --seed N            reproducible dice\n"
                   "  --choose ID         take this choice (repeatable); without it the game is interactive:\n"
                   "                      type a choice's number, i for the inventory, m for the\n"
                   "                      milestones, or q to leave\n"
                   "  --json              print one JSON line per state instead of text, with each locked\n"
                   "                      choice's reason and the milestones reached\n"
                   "  --transcript FILE   at the end, write the transcript of this session's steps to FILE\n"
                   "                      (Markdown, or plain text or HTML for a .txt or .html name)\n"
                   "Exit status 1: a chosen id is unknown or locked, or the content failed during a step.");

// Reads playerState without testing it, so the state must belong to a run that has started. A line
// looks like "HP 7/10 | Energy 3/5 | Wealth 0 | Score 0 | Moves 4".
QString figures(const GameState& s) {
    const PlayerState& p = *s.playerState;
    return QStringLiteral("HP %1/%2 | Energy %3/%4 | Wealth %5 | Score %6 | Moves %7")
        .arg(p.protagonist.health.current)
        .arg(p.protagonist.health.max)
        .arg(p.protagonist.energy.current)
        .arg(p.protagonist.energy.max)
        .arg(p.wealth)
        .arg(s.score)
        .arg(s.moves);
}

// Looks in the open choices, whereas allCurrentChoices holds the locked ones too. An unknown id
// gives false just as a locked one does, so choiceWithId finds the choice first and asks this
// afterwards.
bool isAvailable(const GameState& s, const QString& id) {
    // Choices are matched by id, as on the story screen.
    for (const Choice& c : s.availableChoices)
        if (c.id == id)
            return true;
    return false;
}

// The verdict follows o.success and is not worked out again from the total. With a roll of 9,
// modifiers 2 and 1 and a target of 12 it reads "Roll: 9 (d20) + 2 (Attr) + 1 (Skill) = 12
// SUCCESS! (Target >= 12)".
QString outcomeLines(const RollDetails& roll, const RollOutcome& o) {
    const QString verdict = o.success ? QStringLiteral("SUCCESS! (Target >= %1)").arg(roll.dc)
                                      : QStringLiteral("FAILURE (Target >= %1)").arg(roll.dc);
    return QStringLiteral("Roll: %1 (d20) + %2 (Attr) + %3 (Skill) = %4  %5")
        .arg(o.naturalRoll)
        .arg(o.attributeModifier)
        .arg(o.skillBonus)
        .arg(o.total)
        .arg(verdict);
}

// A missing campaign or chapter leaves its part of the label empty.
QString chapterLabel(const GameState& s) {
    const QString chapter =
        s.activeChapter ? QStringLiteral("Chapter %1: %2").arg(s.activeChapter->number).arg(s.activeChapter->title)
                        : QString();
    const QString campaign = s.activeCampaign ? s.activeCampaign->title : QString();
    // The two-argument form of arg() fills both places in one pass, so a campaign title that
    // contains "%2" is printed as it is.
    return QStringLiteral("*** %1 - %2 ***").arg(campaign, chapter);
}

// A character file, else the known character of that name; without `key`, the campaign's
// default character (its saved copy when there is one), else the first known character.
Protagonist characterFor(const std::optional<QString>& key, const CampaignManifest& campaign,
                         const CampaignStorageService& campaigns, const CharacterStorageService& characters) {
    // The file test comes first: a file in the current folder wins over a known character with the
    // same name.
    if (key && QFileInfo(*key).isFile()) {
        const QByteArray bytes = readInputFile(*key);
        try {
            return Protagonist::fromStoredJson(json::parse(bytes));
        } catch (const FormatError& e) {
            // The raw bytes go along with the error, so the report can refer to the text that
            // failed to parse.
            failUnreadable(*key, bytes, e);
        }
    }
    const QList<Protagonist> known = characterListFor(campaigns, characters, campaign);
    if (!key) {
        if (known.isEmpty())
            failBadInput(QStringLiteral("no character is known: give --character FILE"));
        return known.first();
    }
    // Put in lower case and trimmed for the comparison with mergeKey(), so " HERO " and "hero" ask
    // for the same character.
    const QString wanted = key->toLower().trimmed();
    QStringList names;
    for (const Protagonist& p : known) {
        if (p.mergeKey() == wanted)
            return p;
        // Collected on the way for the error message, which lists the known names when none
        // matches.
        names.append(p.name);
    }
    failBadInput(QStringLiteral("no character file or known character named \"%1\" (known: %2)")
                     .arg(*key, names.isEmpty() ? QStringLiteral("none") : names.join(QStringLiteral(", "))));
}

// Playing a character file saves it over the saved character of the same name, whose progress
// in other campaigns would be lost: refused unless the file is that saved character itself.
void refuseToReplaceSavedCharacter(const QString& file, const Protagonist& hero,
                                   const CharacterStorageService& characters) {
    // Without a characters folder there is no saved file to compare with, so the character is let
    // through.
    const std::optional<QString> dir = characters._charactersDir();
    if (!dir)
        return;
    // The path under which a saved character of this name would lie; the stem comes from the
    // storage service, so the rule for file names is not repeated here.
    const QString target = *dir + QLatin1Char('/') + CharacterStorageService::fileStemFor(*dir, hero) +
                           QStringLiteral(".json");
    const QFileInfo saved(target);
    // Canonical paths make a link to the saved file count as that file, so playing the saved
    // character by its path is not refused.
    if (!saved.isFile() || saved.canonicalFilePath() == QFileInfo(file).canonicalFilePath())
        return;
    // Serves the message alone. A saved file that does not parse leaves it empty, and the refusal
    // below still follows.
    QString progress;
    try {
        const Protagonist existing = Protagonist::fromStoredJson(json::parse(readInputFile(target)));
        // Gives " with progress in 1 campaign" or " with progress in 2 campaigns", and nothing at
        // all for a count of zero.
        if (const auto count = existing.campaignProgress.size())
            progress = QStringLiteral(" with progress in %1 campaign%2").arg(count).arg(count == 1 ? "" : "s");
    } catch (const FormatError&) {
    }
    failBadInput(QStringLiteral("a saved character named \"%1\" exists%2 (%3); playing %4 would replace it. "
                                "Give --overwrite to replace it, or play the saved one with --character \"%1\"")
                     .arg(hero.name, progress, cleanFolderPath(target), file));
}

// The character with no progress in `campaign` (under its slug or its id), so that the run
// starts at the first chapter as for a newcomer; its other campaigns stay as they are. A
// character left at 0 hit points starts with full ones, as a saved run would.
Protagonist withoutProgressIn(const Protagonist& hero, const CampaignManifest& campaign) {
    // Works on a copy of the map. A record may be stored under either key, and one left behind
    // would let progressFor find the old run again.
    OrderedMap<QString, CampaignProgressRecord> progress = hero.campaignProgress;
    progress.remove(campaign.slug);
    progress.remove(campaign.id);
    // 0 of 12 hit points becomes 12, while 5 of 12 stays 5.
    const int hitPoints = hero.health.current >= 1 ? hero.health.current : hero.health.max;
    return hero.copyWith(hero.health.copyWith(hitPoints), hero.energy.copyWith(), std::nullopt, progress);
}

// The chapter a saved run of the character continues in, as the controller finds it.
std::optional<ChapterManifest> chapterResumed(const Protagonist& hero, const CampaignManifest& campaign) {
    // No record, an empty chapter name and a name the campaign does not know all give nullopt.
    // runPlay needs this to name the right chapter when a start fails.
    const CampaignProgressRecord* saved = hero.progressFor(campaign.slug, campaign.id);
    const ChapterManifest* chapter =
        (saved && !saved->currentChapter.isEmpty()) ? chapterNamed(campaign, saved->currentChapter) : nullptr;
    return chapter ? std::optional(*chapter) : std::nullopt;
}

// The text on a locked choice, worded as on the story screen.
QString lockReasonFor(const Choice& choice, const GameState& state) {
    // Both pointers are borrowed from the state for the length of the call.
    return lockReasonText(choice, state.playerState.get(), state.story.get());
}

// The chapter's milestones whose flag is true, in the chapter's order.
QList<std::pair<QString, MilestoneMetadata>> milestonesReached(const GameState& s) {
    // A milestone is reached when the flag with its own key is true; a flag that was never set
    // counts as false. In the starter campaign of the new command, ring_bell sets rang_bell, which
    // is also the milestone's key.
    QList<std::pair<QString, MilestoneMetadata>> reached;
    if (!s.story || !s.playerState)
        return reached;
    for (const auto& [key, milestone] : s.story->milestones)
        if (s.playerState->flags.value(key, false))
            reached.append({key, milestone});
    return reached;
}

// One state of a run: node, description, choices with availability (and why a locked one is
// locked), figures, milestones reached, last roll.
Json playStateToJson(const GameState& s) {
    // The state must have a playerState, as in figures. Locked choices stay in the list, marked
    // "available": false, and they alone carry "locked_reason".
    const QSet<QString> available = availableChoiceIds(s.availableChoices);
    Json choices = Json::array();
    for (const Choice& c : s.allCurrentChoices) {
        Json choice{{"id", json::str(c.id)}, {"text", json::str(c.text)}, {"available", available.contains(c.id)}};
        if (!available.contains(c.id))
            choice["locked_reason"] = json::str(lockReasonFor(c, s));
        choices.push_back(std::move(choice));
    }
    // Begun as an explicit array, like the other lists here, so that an empty one prints as [] and
    // not as null.
    Json milestones = Json::array();
    for (const auto& [key, milestone] : milestonesReached(s))
        milestones.push_back(Json{{"id", json::str(key)}, {"title", json::str(milestone.title)}});
    const PlayerState& p = *s.playerState;
    Json flags = Json::object();
    // Flags that are set to false are written too, so a reader can tell them from flags that were
    // never set.
    for (const auto& [name, value] : p.flags)
        flags[name.toStdString()] = value;
    Json inventory = Json::array();
    for (const InventoryItem& item : p.inventory)
        inventory.push_back(item.toJson());
    Json visited = Json::array();
    for (const QString& id : s.visitedNodeIds)
        visited.push_back(json::str(id));
    // Stays null when there is no last roll, so the key "last_roll" is present in every state.
    Json roll;
    if (s.lastRollOutcome) {
        const RollOutcome& o = *s.lastRollOutcome;
        roll = Json{{"natural_roll", o.naturalRoll},
                    {"attribute_modifier", o.attributeModifier},
                    {"skill_bonus", o.skillBonus},
                    {"total", o.total},
                    {"success", o.success}};
    }
    Json j = Json::object();
    j["node"] = json::str(s.currentNodeId);
    j["room_name"] = json::str(s.currentRoomName);
    j["description"] = json::str(s.resolvedDescription);
    j["choices"] = std::move(choices);
    j["moves"] = s.moves;
    j["score"] = s.score;
    j["wealth"] = p.wealth;
    // A pair of current and maximum, in that order, as for energy below.
    j["hp"] = Json::array({p.protagonist.health.current, p.protagonist.health.max});
    j["energy"] = Json::array({p.protagonist.energy.current, p.protagonist.energy.max});
    j["flags"] = std::move(flags);
    j["inventory"] = std::move(inventory);
    j["visited"] = std::move(visited);
    j["milestones"] = std::move(milestones);
    j["last_roll"] = std::move(roll);
    return j;
}

// Shows a run and takes its choices, in text or as JSON lines.
class PlaySession {
public:
    // Escape codes are used for text on a real terminal with NO_COLOR unset or empty; piped output
    // and JSON lines stay free of them.
    PlaySession(GameController& controller, bool jsonLines)
        : m_controller(controller), m_json(jsonLines),
          m_dim(!jsonLines && platform::stdoutIsTerminal() && qEnvironmentVariableIsEmpty("NO_COLOR")) {}

    // The reference is good until the next step, so take it again after makeChoice.
    const GameState& state() const { return m_controller.state(); }
    bool isOver() const { return !state().isInGame; }

    // Prints the whole current state. Call it once after the start; take calls it after each step.
    void show() {
        const GameState& s = state();
        if (m_json) {
            printJson(playStateToJson(s));
            return;
        }
        const QString chapter = s.activeChapter ? s.activeChapter->path : QString();
        // The heading comes when the chapter differs from the one shown last. The optional is
        // empty at first, so the first state gets a heading even if its path is an empty string.
        if (!m_shownChapter || *m_shownChapter != chapter) {
            printLine(chapterLabel(s));
            m_shownChapter = chapter;
        }
        printLine(QString());
        printLine(QStringLiteral("== %1 ==")
                      .arg(s.currentRoomName.isEmpty() ? QStringLiteral("LOCATION") : s.currentRoomName.toUpper()));
        printLine(descriptionShown(s));
        printLine(figures(s));
        const QSet<QString> available = availableChoiceIds(s.availableChoices);
        for (qsizetype i = 0; i < s.allCurrentChoices.size(); ++i)
            printLine(choiceLine(s, i, available));
        // A finished campaign may also have no choices left; testing isOver first gives it the
        // completion line and not the line about the story ending.
        if (isOver())
            printLine(QStringLiteral("The campaign is complete. Give --restart to play it again from the start."));
        else if (s.allCurrentChoices.isEmpty())
            printLine(QStringLiteral("No choices are left here: the story ends."));
    }

    // A message for the reader: on standard output in text, on standard error beside JSON.
    void note(const QString& text) const {
        if (m_json)
            std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        else
            printLine(text);
    }

    // Takes an available choice; a failure of the content ends the run with kExitFindings.
    void take(const Choice& choice) {
        if (!m_json)
            printLine(QStringLiteral("> ") + choice.text);
        std::optional<RollOutcome> outcome;
        try {
            // choice is still read after this call, for its roll details, so the caller must pass
            // its own copy and not a reference into the state that the call replaces.
            outcome = m_controller.makeChoice(choice);
        } catch (const std::exception& e) {
            failFinding(QStringLiteral("choice \"%1\" failed: %2").arg(choice.id, QString::fromUtf8(e.what())));
        }
        // A failed save is reported (saveFailed) before the step is shown.
        m_controller.waitForSaves();
        // Both are needed for the two lines: the outcome holds the dice, rollDetails the target.
        // In JSON the roll is part of the state, as "last_roll".
        if (!m_json && outcome && choice.rollDetails) {
            printLine(checkLineText(*choice.rollDetails));
            printLine(outcomeLines(*choice.rollDetails, *outcome));
        }
        show();
    }

    // The choice with that id at the current node; kExitFindings when it is unknown or locked.
    const Choice& choiceWithId(const QString& id) const {
        // The result points into the controller's state, so copy it before taking the choice. Of
        // several choices with one id, the first is returned.
        const GameState& s = state();
        // Tested first, so a --choose list that runs on past the ending is told that the campaign
        // is complete and not that the id is unknown.
        if (isOver())
            failFinding(QStringLiteral("the campaign is complete; choice \"%1\" was not taken").arg(id));
        for (const Choice& c : s.allCurrentChoices) {
            if (c.id != id)
                continue;
            // Found but not open: the message gives the same reason that the text view prints
            // beside the locked choice.
            if (!isAvailable(s, id))
                failFinding(QStringLiteral("choice \"%1\" at node \"%2\" is locked: %3")
                                .arg(id, s.currentNodeId, lockReasonFor(c, s)));
            return c;
        }
        QStringList ids;
        for (const Choice& c : s.allCurrentChoices)
            ids.append(c.id);
        // failFinding does not return, which is why no value follows.
        failFinding(
            QStringLiteral("node \"%1\" has no choice \"%2\" (its choices: %3)")
                .arg(s.currentNodeId, id, ids.isEmpty() ? QStringLiteral("none") : ids.join(QStringLiteral(", "))));
    }

    // What the reader carries, one item a line.
    void showInventory() const {
        const QList<InventoryItem>& items = state().playerState->inventory;
        if (items.isEmpty()) {
            note(QStringLiteral("Inventory: nothing"));
            return;
        }
        note(QStringLiteral("Inventory:"));
        // A quantity shows from two upwards, as in "  Torch x2"; a single item is just its name.
        for (const InventoryItem& item : items)
            note(item.qty > 1 ? QStringLiteral("  %1 x%2").arg(item.name).arg(item.qty) : QStringLiteral("  ") + item.name);
    }

    // The chapter's milestones: reached ones ticked; secret ones appear only once reached.
    void showMilestones() const {
        const GameState& s = state();
        if (!s.story || s.story->milestones.isEmpty()) {
            note(QStringLiteral("Milestones: this chapter has none"));
            return;
        }
        note(QStringLiteral("Milestones:"));
        for (const auto& [key, milestone] : s.story->milestones) {
            // The same test as in milestonesReached, but unreached milestones are listed here as
            // well, with an empty box.
            const bool reached = s.playerState->flags.value(key, false);
            if (milestone.isSecret && !reached)
                continue;
            // A required milestone that is reached reads "  [x] Ring the bell"; one that is not
            // required ends in " (optional)".
            note(QStringLiteral("  [%1] %2%3")
                     .arg(reached ? QLatin1Char('x') : QLatin1Char(' '))
                     .arg(milestone.title)
                     .arg(milestone.isRequired ? QString() : QStringLiteral(" (optional)")));
        }
    }

private:
    static QString descriptionShown(const GameState& s) {
        // When nothing was resolved, the node's own text stands in. Without a story, or with a
        // node id the story does not know, the result stays empty.
        if (!s.resolvedDescription.isEmpty() || !s.story)
            return s.resolvedDescription;
        const StoryNode* node = s.story->nodes.find(s.currentNodeId);
        return node ? node->text : QString();
    }

    // Locked choices keep their place in the numbering, so the printed number is the position in
    // allCurrentChoices plus one. playInteractively relies on this when it turns a number back
    // into a choice.
    QString choiceLine(const GameState& s, qsizetype index, const QSet<QString>& available) const {
        const Choice& c = s.allCurrentChoices.at(index);
        QString line = QStringLiteral("  %1. %2").arg(index + 1).arg(c.text);
        if (c.type == QLatin1String("roll") && c.rollDetails)
            line += QStringLiteral("  [") + checkLineText(*c.rollDetails) + QLatin1Char(']');
        if (available.contains(c.id))
            return line;
        line += QStringLiteral("  (locked: ") + lockReasonFor(c, s) + QLatin1Char(')');
        // The codes enclose the whole line, and the closing one resets the style so the next line
        // is not dimmed.
        return m_dim ? QStringLiteral("\x1b[2m") + line + QStringLiteral("\x1b[0m") : line;
    }

    // Borrowed: the controller must outlive the session, as it does in runPlay, where it is
    // declared first.
    GameController& m_controller;
    bool m_json;
    bool m_dim;
    std::optional<QString> m_shownChapter;
};

// Asks until the campaign is over, no choices are left, the reader types q or the input ends; each
// of these returns kExitOk. Wrong or locked answers are explained and asked again without changing
// the run.
int playInteractively(PlaySession& session, GameController& controller) {
    session.show();
    std::string input;
    while (!session.isOver() && !session.state().allCurrentChoices.isEmpty()) {
        // Counts the locked choices too, since they are numbered on the screen.
        const qsizetype count = session.state().allCurrentChoices.size();
        session.note(QStringLiteral("Choose 1-%1, i for the inventory, m for the milestones, or q to leave:").arg(count));
        // End of input, such as a closed pipe, leaves the game in the same way as q.
        if (!std::getline(std::cin, input))
            break;
        const QString answer = QString::fromStdString(input).trimmed();
        if (answer == QLatin1String("q"))
            break;
        if (answer == QLatin1String("i")) {
            session.showInventory();
            continue;
        }
        if (answer == QLatin1String("m")) {
            session.showMilestones();
            continue;
        }
        bool isNumber = false;
        const int number = answer.toInt(&isNumber);
        // An empty line or a word fails the conversion; 0 and count + 1 fail the range test. What
        // is left maps to the indexes 0 to count - 1.
        if (!isNumber || number < 1 || number > count) {
            session.note(QStringLiteral("Type a number from 1 to %1, i, m or q.").arg(count));
            continue;
        }
        // A copy, because take reads it after the state it came from has been replaced.
        const Choice choice = session.state().allCurrentChoices.at(number - 1);
        // Here a locked choice costs nothing but another question, while under --choose it ends
        // the command through choiceWithId.
        if (!isAvailable(session.state(), choice.id)) {
            session.note(QStringLiteral("That choice is locked: ") + lockReasonFor(choice, session.state()));
            continue;
        }
        session.take(choice);
    }
    // Reached with the game still running after q, at the end of input or when a node offers no
    // choices. A completed campaign is already out of the game and has nothing to leave.
    if (!session.isOver())
        controller.exitToMenu();
    return kExitOk;
}

} // namespace

// Order matters here: the character is settled and guarded before the controller exists, the seed,
// journal and save reports are attached before the run starts, and the transcript's first entry is
// noted before any choice is taken.
int runPlay(const CliContext& context, const QStringList& args) {
    const Arguments a(args,
                      {QStringLiteral("--chapter"), QStringLiteral("--character"), QStringLiteral("--seed"),
                       QStringLiteral("--choose"), QStringLiteral("--transcript")},
                      {QStringLiteral("--json"), QStringLiteral("--overwrite"), QStringLiteral("--restart")});
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(1, QStringLiteral("play CAMPAIGN"));
    // Parsed before anything is loaded, and left empty without --seed, in which case setRunSeed is
    // not called.
    std::optional<std::uint64_t> seed;
    if (const auto text = a.value(QStringLiteral("--seed")))
        seed = parseSeed(*text);

    // Shared pointers, because the controller holds on to the same two services that are used here
    // to find the campaign and the character.
    auto campaigns = std::make_shared<const CampaignStorageService>(context.bundle, context.paths);
    auto characters = std::make_shared<const CharacterStorageService>(campaigns);
    const CampaignManifest campaign = campaignNamed(a.positionals().first(), *campaigns);
    const ChapterManifest chapter = chapterOrFirst(campaign, a.value(QStringLiteral("--chapter")));
    const std::optional<QString> characterKey = a.value(QStringLiteral("--character"));
    Protagonist hero = characterFor(characterKey, campaign, *campaigns, *characters);
    // Applies to character files alone: a character found by name comes from the known ones and is
    // not a foreign file about to replace one.
    if (characterKey && QFileInfo(*characterKey).isFile() && !a.isSet(QStringLiteral("--overwrite")))
        refuseToReplaceSavedCharacter(*characterKey, hero, *characters);
    if (a.isSet(QStringLiteral("--restart")))
        hero = withoutProgressIn(hero, campaign);

    GameController controller(campaigns, characters);
    if (seed)
        controller.setRunSeed(*seed);
    // The run is journalled as the application journals it.
    controller.setJournal(std::make_shared<RunJournal>(context.paths.journal().value_or(QStringLiteral("journal.sqlite"))));
    // Connected before the start, so a failed save at any point of the run is reported. Standard
    // error keeps the message out of the JSON lines.
    QObject::connect(&controller, &GameController::saveFailed, [](const QString& message) {
        std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    });
    try {
        if (!controller.startCampaignWithCharacter(campaign, chapter, hero))
            failBadInput(QStringLiteral("chapter \"%1\" has no story content").arg(chapter.title));
    } catch (const CliError&) {
        // A CliError already carries its own message; this clause stands ahead of the broader
        // handlers so that they cannot reword it.
        throw;
    } catch (const FormatError& e) {
        // The run may resume in another chapter than the one asked for: name the one that failed.
        const ChapterManifest failed = chapterResumed(hero, campaign).value_or(chapter);
        // Loaded again just for the report. If that fails as well, the text stays empty and the
        // first error is still the one reported.
        QByteArray text;
        try {
            text = loadChapterStoryText(campaign, failed);
        } catch (const std::exception&) {
        }
        failUnreadable(chapterFileLabel(campaign, failed), text, e);
    } catch (const std::exception& e) {
        failBadInput(QStringLiteral("%1: cannot start the chapter: %2")
                         .arg(chapterFileLabel(campaign, chapter), QString::fromUtf8(e.what())));
    }

    // This session's transcript begins at the entry the run stood at when it started.
    const qint64 firstEntry = std::max<qint64>(0, controller.journalLength() - 1);
    const std::optional<QString> transcript = a.value(QStringLiteral("--transcript"));
    // Does nothing without --transcript. It waits for the saves before reading the journal, and
    // the file name decides the format.
    const auto writeSessionTranscript = [&] {
        if (!transcript)
            return;
        controller.waitForSaves();
        const QList<JournalEntry> entries = controller.journal()->entries(controller.journalKey(), firstEntry);
        writeTranscript(*transcript, transcriptText(campaign.title, hero.name, entries,
                                                    transcriptFormatForFile(*transcript)));
    };

    PlaySession session(controller, a.isSet(QStringLiteral("--json")));
    // hero is the character as it was before the start, so this tells of an earlier completion.
    // After --restart its record is gone and the note does not appear.
    if (const CampaignProgressRecord* saved = hero.progressFor(campaign.slug, campaign.id); saved && saved->isCompleted)
        session.note(QStringLiteral("%1 has completed this campaign; give --restart to play it again from the start.")
                         .arg(hero.name));
    const QStringList chosen = a.values(QStringLiteral("--choose"));
    if (chosen.isEmpty()) {
        const int status = playInteractively(session, controller);
        writeSessionTranscript();
        return status;
    }
    // The opening state is shown before the first choice, so three --choose options that all
    // succeed give four JSON lines.
    session.show();
    try {
        // Each id is looked up in the state the previous step left, so the ids must follow the
        // path through the story, and the first that is unknown or locked stops the rest.
        for (const QString& id : chosen) {
            // A copy: taking the choice replaces the state the reference would point into.
            const Choice choice = session.choiceWithId(id);
            session.take(choice);
        }
    } catch (...) {
        // What was played before the failing step is still worth its transcript.
        writeSessionTranscript();
        // Passes the same exception on, so the exit status is that of the failed step and not of
        // the transcript.
        throw;
    }
    writeSessionTranscript();
    return kExitOk;
}

} // namespace talevar::cli
