/*
 * Checks an author's campaign folder, or one chapter file, and returns findings marked as errors
 * or warnings. A ContentChecker works in two passes: it first reads the chapters and pools the
 * flags and items their actions yield in m_facts, then prepare() turns those facts into sorted
 * name lists and skill check bounds, and only then is each chapter walked node by node and choice
 * by choice. The order matters because a condition in one chapter may test a flag set in another.
 * Content that cannot be parsed becomes a finding, while input that cannot be read throws
 * UnreadableCheckInput and ends the check.
 */
#include "core/check/content_checker.h"

#include "core/check/condition_check.h"
#include "core/check/key_check.h"
#include "core/check/name_suggestions.h"
#include "core/check/roll_check.h"
#include "core/engine/dice_formula.h"
#include "core/engine/engine_errors.h"
#include "core/engine/reserved_choice.h"
#include "core/json/json_syntax_fault.h"
#include "core/models/format_keys.h"
#include "core/services/character_storage_service.h"
#include "core/services/storage_files.h"
#include "core/state/story_loader.h"
#include "core/util/text.h"

#include <QFile>
#include <QFileInfo>
#include <QQueue>
#include <QSet>

#include <algorithm>
#include <optional>
#include <variant>

namespace talevar {

// what() carries "file: reason" as one text, while the two parts are also kept apart so that
// checkCampaignFolderNow can rebuild a finding from them.
UnreadableCheckInput::UnreadableCheckInput(const QString& file, const QString& reason)
    : std::runtime_error((file + QStringLiteral(": ") + reason).toStdString()), m_file(file), m_reason(reason) {}

// Prefers the located syntax fault over the parser's message, but only for JSON that does not
// parse. Errors about well-formed JSON with wrong content keep their own message.
QString readingErrorText(const QByteArray& text, const FormatError& e) {
    // The choice rests on the wording of the message: if that prefix changes, the search for the
    // fault is skipped and the plain message is returned.
    if (e.message().startsWith(QLatin1String("invalid JSON")))
        if (const std::optional<json::JsonSyntaxFault> fault = json::findJsonSyntaxFault(text))
            return fault->text();
    return e.message();
}

// Warnings are left out of the count, so a result above zero means at least one finding was raised
// as an error.
qsizetype errorCount(const Findings& findings) {
    return std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.isError; });
}

namespace {

// Trailing slashes are dropped so that appending "/campaign.json" gives no double slash:
// "tales/demo//" becomes "tales/demo". The size test keeps a lone "/" as it is.
QString cleanFolder(const QString& path) {
    QString clean = withForwardSlashes(path);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

// Throws instead of returning an empty array, so callers can tell an unreadable file from an empty
// one. Callers invoke it outside their try blocks for FormatError, which turn bad content into
// findings.
QByteArray readCheckInput(const QString& path) {
    const QFileInfo info(path);
    // Existence is tested first so that a missing path and a folder each get their own reason; the
    // system's error text is left for files that exist but do not open.
    if (!info.exists())
        throw UnreadableCheckInput(path, QStringLiteral("no such file"));
    if (!info.isFile())
        throw UnreadableCheckInput(path, QStringLiteral("not a file"));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw UnreadableCheckInput(path, f.errorString());
    return f.readAll();
}

// A JSON boolean is taken directly; any other value counts as true when its text form is "true" in
// whatever letter case. This decides which flags can complete or discover a milestone.
bool setsTrue(const GameAction& action) {
    return action.value.is_boolean() ? action.value.get<bool>()
                                     : json::textForm(action.value).toLower() == QLatin1String("true");
}

// Only the action's type is upper-cased, so an action written "add_inventory" matches, but the
// type passed in must already be in capitals.
bool isType(const GameAction& action, const char* type) {
    return action.type.toUpper() == QLatin1String(type);
}

// Why a dice formula can never be rolled, or nothing when it can (or is a plain number).
std::optional<QString> formulaProblem(const QString& formula) {
    // The formula is evaluated once with a fixed seed merely to see whether it raises RangeError;
    // the rolled value is dropped.
    try {
        detail::evaluateDiceFormula(formula, seededRandomSourceFactory(0));
    } catch (const RangeError& e) {
        return QStringLiteral("formula \"%1\" can never be rolled: %2").arg(formula, e.message());
    }
    // Evaluation that does not throw proves little, since unreadable text evaluates to 0 without
    // an error. This second test tells such text from a real formula.
    if (detail::isReadableDiceFormula(formula))
        return std::nullopt;
    return QStringLiteral("formula \"%1\" is no dice formula (NdS+K) nor a whole number, so it counts as 0")
        .arg(formula);
}

// What every chapter of a campaign contributes: the flags its actions set, the flags they set
// true, the items they give. Flags and items carry over between chapters, so they are pooled.
struct ContentFacts {
    // Every flag in flagsSetTrue is also in flagsSet. Keep it so when adding a source: condition
    // tests look in the wider set, milestones in the narrower one.
    QSet<QString> flagsSet;
    QSet<QString> flagsSetTrue;
    QSet<QString> itemsGiven;

    void addActions(const QList<GameAction>& actions) {
        for (const GameAction& action : actions) {
            // Without a key there is no flag or item name to record.
            if (!action.key)
                continue;
            if (isType(action, "SET_FLAG")) {
                flagsSet.insert(*action.key);
                if (setsTrue(action))
                    flagsSetTrue.insert(*action.key);
            } else if (isType(action, "ADD_INVENTORY")) {
                itemsGiven.insert(*action.key);
            }
        }
    }

    // Actions count wherever they stand, whether or not their node can be reached or their
    // choice's conditions can hold. A name missing from the facts is therefore set by no counted
    // action at all, which keeps the warnings built on it few and firm.
    void addStory(const StoryCampaign& story) {
        for (const auto& [key, node] : story.nodes) {
            for (const Choice& choice : node.choices) {
                if (reservedChoiceOf(choice) == ReservedChoice::RestartChapter)
                    continue; // a restart never applies its actions
                addActions(choice.actions);
                // Both outcomes are pooled, since either may happen in a run.
                if (choice.rollDetails) {
                    addActions(choice.rollDetails->successActions);
                    addActions(choice.rollDetails->failureActions);
                }
            }
        }
    }

    // A run's starting kit comes from the default character's progress for the campaign.
    void addStartingProgress(const CampaignProgressRecord& record) {
        // A flag stored as false is still known, so testing it raises no warning, but it cannot
        // satisfy a milestone.
        for (const auto& [flag, value] : record.flags) {
            flagsSet.insert(flag);
            if (value)
                flagsSetTrue.insert(flag);
        }
        for (const InventoryItem& item : record.inventory)
            itemsGiven.insert(item.id);
    }
};

// The stock characters, and the campaign's own character when it has one, bound what a skill
// check can roll; nothing is known about the characters a reader saves.
QList<Protagonist> charactersThatMayPlay(const AssetBundlePtr& bundle, const std::optional<Protagonist>& own) {
    QList<Protagonist> characters = CharacterStorageService(bundle).loadBundledStockCharacters();
    if (own)
        characters.append(*own);
    return characters;
}

// A QSet has no fixed order; sorting gives the name lists passed to didYouMean the same order on
// each run.
QStringList sorted(const QSet<QString>& names) {
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// Holds the state of one check. Facts, reported terms and findings pile up and are not reset, so
// use a new object for each campaign or story file, call one of the two check methods, then
// takeFindings().
class ContentChecker {
public:
    explicit ContentChecker(AssetBundlePtr bundle) : m_bundle(std::move(bundle)) {}

    void checkCampaign(const QString& folder);
    void checkStoryFile(const QString& file);

    // Moves the list out, so call it once, after the check has finished.
    Findings takeFindings() { return std::move(m_findings); }

private:
    struct ReadStory {
        // The parsed story drives the checks; the raw JSON is kept beside it because the search
        // for unknown keys works on the document itself.
        StoryCampaign story;
        Json raw;
    };
    // Holds a chapter between the two passes. Exactly one of read and problem is set by the time
    // it joins the list, and the second pass relies on that when it dereferences either.
    struct Chapter {
        QString file;
        std::optional<ReadStory> read;
        ChapterManifest manifest;
        std::optional<Finding> problem; // why the chapter cannot be checked
    };

    // The chapter read from its file, or the finding that says why it cannot be read.
    static std::variant<ReadStory, Finding> readStory(const QString& file);

    // Use this for faults that errorCount should count, such as a choice that leads to no node;
    // use warning() for content that still loads but probably does not do what the author meant.
    void error(const QString& file, const QString& where, const QString& what) {
        m_findings.append({true, file, where, what});
    }
    void warning(const QString& file, const QString& where, const QString& what) {
        m_findings.append({false, file, where, what});
    }

    // Called once every chapter's actions are in m_facts, before the first chapter is checked.
    void prepare(const QList<Protagonist>& characters, const CampaignManifest& campaign);

    std::optional<Protagonist> checkDefaultCharacter(const QString& manifestFile, const CampaignManifest& campaign);
    void checkStory(const QString& file, const ReadStory& read, const CampaignManifest& campaign,
                    const ChapterManifest& chapter);
    void checkNode(const QString& file, const QString& key, const StoryNode& node, const StoryCampaign& story,
                   const CampaignManifest& campaign);
    void checkChoice(const QString& file, const QString& where, const Choice& choice, const StoryCampaign& story,
                     const CampaignManifest& campaign);
    void checkActions(const QString& file, const QString& where, const QList<GameAction>& actions,
                      const CampaignManifest& campaign);
    void checkConditions(const QString& file, const QString& where, const QString& condition);
    void checkMilestones(const QString& file, const StoryCampaign& story);
    void checkReachable(const QString& file, const StoryCampaign& story);
    void checkPicture(const QString& file, const QString& where, const QString& reference, const QString& resolved);
    void checkTarget(const QString& file, const QString& where, const char* label, const QString& node,
                     const StoryCampaign& story);

    // Item pictures are placed in the campaign folder unless they name the bundle, the web or a full path.
    static QString itemPicturePath(const QString& reference, const CampaignManifest& campaign);

    AssetBundlePtr m_bundle;
    // Must be complete before prepare() runs, because the name lists are copies that do not follow
    // later additions.
    ContentFacts m_facts;
    QStringList m_knownFlags; // every flag an action or the starting kit sets, sorted
    // Wider than m_facts.itemsGiven and used for suggestions only: being listed in the campaign
    // does not count as being given.
    QStringList m_knownItems; // every item given or listed by the campaign, sorted
    // Empty until prepare() fills it, since the bounds need the characters. checkChoice
    // dereferences it without a test, so prepare() has to come before any checkStory().
    std::optional<SkillCheckBounds> m_checks;
    QSet<QString> m_reportedTerms; // "<file>|flag|x": one warning per file and name
    QList<Finding> m_findings;
};

void ContentChecker::prepare(const QList<Protagonist>& characters, const CampaignManifest& campaign) {
    m_knownFlags = sorted(m_facts.flagsSet);
    QSet<QString> items = m_facts.itemsGiven;
    for (const auto& [id, item] : campaign.items)
        items.insert(id);
    m_knownItems = sorted(items);
    m_checks.emplace(characters);
}

// Reads the manifest, then the default character, then all chapters, and checks the chapters last.
// A manifest that does not parse ends the check with a single finding, as the rest hangs on it; a
// broken chapter or character is reported and the others are still checked.
void ContentChecker::checkCampaign(const QString& folderArgument) {
    const QString folder = cleanFolder(folderArgument);
    const QString manifestFile = folder + QStringLiteral("/campaign.json");
    const QByteArray bytes = readCheckInput(manifestFile);
    CampaignManifest campaign;
    Json raw;
    try {
        raw = json::parse(bytes);
        campaign = CampaignManifest::fromJson(raw, folder, false);
    } catch (const FormatError& e) {
        m_findings.append({true, manifestFile, QString(), readingErrorText(bytes, e)});
        return;
    }
    findUnknownCampaignKeys(raw, manifestFile, m_findings);

    // Read ahead of the chapters because the character feeds both sides of the later checks: its
    // starting progress adds flags and items, and its abilities widen what a skill check may roll.
    const std::optional<Protagonist> hero = checkDefaultCharacter(manifestFile, campaign);
    if (hero)
        if (const CampaignProgressRecord* start = hero->progressFor(campaign.slug, campaign.id))
            m_facts.addStartingProgress(*start);

    // The raw manifest is consulted too, so that a cover is checked only when the author wrote one
    // as a string, whatever path the parsed campaign holds.
    if (raw.contains("cover_asset") && raw["cover_asset"].is_string() && !campaign.coverAsset.isEmpty())
        checkPicture(manifestFile, QStringLiteral("cover_asset"), campaign.coverAsset, campaign.resolvedCoverPath());
    for (const auto& [id, item] : campaign.items)
        if (!item.asset.isEmpty())
            checkPicture(manifestFile, QStringLiteral("items.%1.asset").arg(id), item.asset,
                         itemPicturePath(item.asset, campaign));

    // Facts are pooled over every readable chapter before any chapter is checked; findings
    // still come in chapter order.
    QList<Chapter> chapters;
    // Walked by index because the position goes into the finding's path: the third chapter is
    // "chapters[2]".
    for (qsizetype i = 0; i < campaign.chapters.size(); ++i) {
        Chapter chapter{storyFilePath(campaign, campaign.chapters.at(i)), std::nullopt, campaign.chapters.at(i), {}};
        // There is no story file to blame here, so the finding names the manifest. It waits in the
        // chapter's problem until its turn in the second pass.
        if (chapter.file.isEmpty()) {
            chapter.problem =
                Finding{true, manifestFile, QStringLiteral("chapters[%1]").arg(i),
                        QStringLiteral("chapter \"%1\" has no story file (story.json or chapter.json in %2/%3)")
                            .arg(chapter.manifest.id, folder, chapter.manifest.path)};
        } else {
            std::variant<ReadStory, Finding> read = readStory(chapter.file);
            if (auto* story = std::get_if<ReadStory>(&read)) {
                // Facts are taken before the next line moves the story away; swapped, this would
                // read a moved-from object.
                m_facts.addStory(story->story);
                chapter.read = std::move(*story);
            } else {
                chapter.problem = std::get<Finding>(read);
            }
        }
        chapters.append(std::move(chapter));
    }
    // The first pass is over, so the facts are final. Without a readable default character the
    // bounds rest on the stock characters alone.
    prepare(charactersThatMayPlay(m_bundle, hero), campaign);
    for (const Chapter& chapter : chapters) {
        if (chapter.read)
            checkStory(chapter.file, *chapter.read, campaign, chapter.manifest);
        else
            m_findings.append(*chapter.problem);
    }
}

// Content faults come back as a Finding so the caller can choose when to report them, while a file
// that cannot be read throws from readCheckInput.
std::variant<ContentChecker::ReadStory, Finding> ContentChecker::readStory(const QString& file) {
    const QByteArray text = readCheckInput(file);
    // Only a file of zero bytes gets this message; one holding just blanks goes on to the parser.
    if (text.isEmpty())
        return Finding{true, file, QStringLiteral("(document)"), QStringLiteral("the story file is empty")};
    try {
        Json raw = json::parse(text);
        // The story is built from the raw document before that document is moved into the result.
        StoryCampaign story = StoryCampaign::fromJson(raw);
        return ReadStory{std::move(story), std::move(raw)};
    } catch (const FormatError& e) {
        return Finding{true, file, QString(), readingErrorText(text, e)};
    }
}

// Runs the same chapter checks without a manifest. Facts come from this one chapter, so a flag set
// only in another chapter counts as unset. For "demo/ch1/story.json" the campaign path becomes
// "demo" and the chapter path "ch1", which is what picture paths are resolved against.
void ContentChecker::checkStoryFile(const QString& file) {
    std::variant<ReadStory, Finding> read = readStory(file);
    if (const Finding* problem = std::get_if<Finding>(&read)) {
        m_findings.append(*problem);
        return;
    }
    const ReadStory& story = std::get<ReadStory>(read);
    m_facts.addStory(story.story);
    // A lone chapter is taken to sit in its own folder inside a campaign folder, as it would.
    // Paths stay as the author wrote them unless the file lies in the working folder itself.
    QFileInfo chapterFolder(QFileInfo(file).path());
    // For a bare "story.json" the path is ".", which names neither the chapter folder nor its
    // parent; the absolute path supplies both.
    if (chapterFolder.fileName() == QLatin1String(".") || chapterFolder.fileName() == QLatin1String(".."))
        chapterFolder = QFileInfo(chapterFolder.absoluteFilePath());
    CampaignManifest campaign;
    campaign.path = chapterFolder.path();
    ChapterManifest chapter;
    chapter.path = chapterFolder.fileName();
    prepare(charactersThatMayPlay(m_bundle, std::nullopt), campaign);
    checkStory(file, story, campaign, chapter);
}

// Returns the character when it can be used for facts and bounds, or nothing. A portrait problem
// does not prevent its return.
std::optional<Protagonist> ContentChecker::checkDefaultCharacter(const QString& manifestFile,
                                                                 const CampaignManifest& campaign) {
    // An absent and an empty default_character mean the same: fall back to "character.json". The
    // distinction matters below, where a missing file is an error only if the author named it.
    const bool named = campaign.defaultCharacter && !campaign.defaultCharacter->isEmpty();
    const QString name = named ? *campaign.defaultCharacter : QStringLiteral("character.json");
    // Tested before the name is joined to the campaign path, so a name leading out of the folder
    // is never opened.
    if (!staysInsideFolder(name)) {
        error(manifestFile, QStringLiteral("default_character"),
              QStringLiteral("\"%1\" must name a file inside the campaign folder").arg(name));
        return std::nullopt;
    }
    const QString file = campaign.path + QLatin1Char('/') + name;
    if (!detail::isExistingFile(file)) {
        if (named)
            error(manifestFile, QStringLiteral("default_character"),
                  QStringLiteral("the default character file \"%1\" does not exist").arg(name) +
                      didYouMean(name, QStringList{QStringLiteral("character.json")}));
        return std::nullopt;
    }
    Protagonist hero;
    Json raw;
    const QByteArray text = readCheckInput(file);
    try {
        raw = json::parse(text);
        hero = Protagonist::fromStoredJson(raw);
    } catch (const FormatError& e) {
        m_findings.append({true, file, QString(), readingErrorText(text, e)});
        return std::nullopt;
    }
    findUnknownCharacterKeys(raw, file, m_findings);
    // The character's fields may sit under a "protagonist" object or at the top level, so the
    // portrait is looked up in whichever applies.
    const Json& record = raw.contains("protagonist") && raw["protagonist"].is_object() ? raw["protagonist"] : raw;
    // As with the cover, only a portrait written in the file as a string is checked.
    const auto portrait = record.find("portrait_asset");
    if (portrait != record.end() && portrait->is_string() && !hero.portraitAsset.isEmpty()) {
        const QString& reference = hero.portraitAsset;
        // Bundle and web references are used as they stand. Others are relative to the campaign
        // folder: "hero.png" in campaign "demo" is looked for as "demo/hero.png".
        const bool placed = reference.startsWith(QLatin1String("assets/")) ||
                            reference.startsWith(QLatin1String("http://")) ||
                            reference.startsWith(QLatin1String("https://"));
        if (!placed && !staysInsideFolder(reference))
            warning(file, QStringLiteral("portrait_asset"),
                    QStringLiteral("portrait \"%1\" must name a file inside the campaign folder").arg(reference));
        else
            checkPicture(file, QStringLiteral("portrait_asset"), reference,
                         placed ? reference : campaign.path + QLatin1Char('/') + reference);
    }
    return hero;
}

// Expects prepare() to have run. Findings come out in a fixed order: unknown keys, the starting
// node, then each node's pictures and content, then reachability and milestones.
void ContentChecker::checkStory(const QString& file, const ReadStory& read, const CampaignManifest& campaign,
                                const ChapterManifest& chapter) {
    const StoryCampaign& story = read.story;
    findUnknownStoryKeys(read.raw, file, m_findings);
    const QStringList nodeKeys = namesOf(story.nodes);
    if (story.startingNode.isEmpty())
        error(file, QStringLiteral("starting_node"), QStringLiteral("the chapter names no starting node"));
    else if (!story.nodes.contains(story.startingNode))
        error(file, QStringLiteral("starting_node"),
              QStringLiteral("starting node \"%1\" is not a node of the chapter%2")
                  .arg(story.startingNode, didYouMean(story.startingNode, nodeKeys)));

    GameState scene; // resolves node pictures exactly as the story screen does
    scene.activeCampaign = campaign;
    scene.activeChapter = chapter;

    for (const auto& [key, node] : story.nodes) {
        const QString nodePath = QStringLiteral("nodes.") + key;
        for (const auto& [name, reference] : node.assets) {
            // "location" and "name" label the room, "illustration" and "background" are the scene
            // picture; other names are never shown and get their own warning.
            if (name == QLatin1String("location") || name == QLatin1String("name") || reference.isEmpty() ||
                !meaningfulAssetNames().contains(name))
                continue;
            checkPicture(file, nodePath + QStringLiteral(".assets.") + name, reference, scene.resolveAsset(reference));
        }
        checkNode(file, key, node, story, campaign);
    }

    // checkReachable looks up the starting node without testing the result, so it must exist.
    // Skipping the walk also avoids calling every node unreachable when the real fault is the
    // start, reported above.
    if (story.nodes.contains(story.startingNode))
        checkReachable(file, story);
    checkMilestones(file, story);
}

void ContentChecker::checkNode(const QString& file, const QString& key, const StoryNode& node,
                               const StoryCampaign& story, const CampaignManifest& campaign) {
    const QString nodePath = QStringLiteral("nodes.") + key;
    // The key is what choices are resolved by; an id that differs from it is legal but misleading.
    // An empty id is passed over.
    if (!node.id.isEmpty() && node.id != key)
        warning(file, nodePath + QStringLiteral(".id"),
                QStringLiteral("the node is stored under \"%1\" but its id is \"%2\": choices, the starting node "
                               "and saved runs reach it as \"%1\" only")
                    .arg(key, node.id));
    for (qsizetype i = 0; i < node.descriptionSegments.size(); ++i)
        checkConditions(file, nodePath + QStringLiteral(".description_segments[%1].condition").arg(i),
                        node.descriptionSegments.at(i).condition);
    for (qsizetype i = 0; i < node.choices.size(); ++i)
        checkChoice(file, nodePath + QStringLiteral(".choices[%1]").arg(i), node.choices.at(i), story, campaign);
}

// Conditions and direct actions are checked for every kind of choice; after that the kind decides.
// Reserved choices stop there, navigate needs a target, and whatever is left must carry roll
// details.
void ContentChecker::checkChoice(const QString& file, const QString& where, const Choice& choice,
                                 const StoryCampaign& story, const CampaignManifest& campaign) {
    for (qsizetype i = 0; i < choice.conditions.size(); ++i)
        checkConditions(file, where + QStringLiteral(".conditions[%1]").arg(i), choice.conditions.at(i));
    checkActions(file, where + QStringLiteral(".actions"), choice.actions, campaign);

    // Restarts and next_chapter leave the node without going to another node of this chapter.
    if (reservedChoiceOf(choice) != ReservedChoice::None)
        return;
    if (choice.type == QLatin1String("navigate")) {
        // An absent target is reported here against the choice; one that is present but empty is
        // left to checkTarget.
        if (!choice.targetNode)
            error(file, where, QStringLiteral("choice \"%1\" navigates but has no target_node").arg(choice.id));
        else
            checkTarget(file, where + QStringLiteral(".target_node"), "target node", *choice.targetNode, story);
        return;
    }
    if (!choice.rollDetails) {
        error(file, where,
              QStringLiteral("choice \"%1\" of type \"%2\" is neither navigate nor restart and has no roll_details")
                  .arg(choice.id, choice.type));
        return;
    }
    const RollDetails& roll = *choice.rollDetails;
    const QString rollPath = where + QStringLiteral(".roll_details");
    // Each problem names the roll_details key it concerns, which completes the path shown to the
    // author.
    for (const SkillCheckBounds::Problem& problem : m_checks->problems(roll))
        warning(file, rollPath + QLatin1Char('.') + problem.key, problem.what);
    checkTarget(file, rollPath + QStringLiteral(".success_node"), "success node", roll.successNode, story);
    checkTarget(file, rollPath + QStringLiteral(".failure_node"), "failure node", roll.failureNode, story);
    checkActions(file, rollPath + QStringLiteral(".success_actions"), roll.successActions, campaign);
    checkActions(file, rollPath + QStringLiteral(".failure_actions"), roll.failureActions, campaign);
}

// An empty name gets its own message, because a suggestion of similar node names would mean
// nothing for it. The label tells navigate targets and the two roll outcomes apart.
void ContentChecker::checkTarget(const QString& file, const QString& where, const char* label, const QString& node,
                                 const StoryCampaign& story) {
    if (node.isEmpty())
        error(file, where, QStringLiteral("the %1 is empty").arg(QLatin1String(label)));
    else if (!story.nodes.contains(node))
        error(file, where,
              QStringLiteral("%1 \"%2\" is not a node of the chapter%3")
                  .arg(QLatin1String(label), node, didYouMean(node, namesOf(story.nodes))));
}

// Formulas and pictures are checked on any action that has them, whatever its type. The item list
// test applies to ADD_INVENTORY alone and is skipped when the campaign lists no items, or else
// every gift in such a campaign would be flagged.
void ContentChecker::checkActions(const QString& file, const QString& where, const QList<GameAction>& actions,
                                  const CampaignManifest& campaign) {
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const GameAction& action = actions.at(i);
        const QString actionPath = where + QStringLiteral("[%1]").arg(i);
        if (action.formula)
            if (const std::optional<QString> problem = formulaProblem(*action.formula))
                error(file, actionPath + QStringLiteral(".formula"), *problem);
        if (action.asset && !action.asset->isEmpty())
            checkPicture(file, actionPath + QStringLiteral(".asset"), *action.asset,
                         itemPicturePath(*action.asset, campaign));
        // The character sheet shows an item from the campaign's list; one missing from it shows bare.
        if (isType(action, "ADD_INVENTORY") && action.key && !campaign.items.isEmpty() &&
            !campaign.items.contains(*action.key))
            warning(file, actionPath + QStringLiteral(".key"),
                    QStringLiteral("item \"%1\" is not in the campaign's items (\"items\" of campaign.json)%2")
                        .arg(*action.key, didYouMean(*action.key, namesOf(campaign.items))));
    }
}

// Two kinds of warning meet here: those about how a term is read come ready-made and are repeated
// at each place, while those about names nobody sets or gives are raised once per file.
void ContentChecker::checkConditions(const QString& file, const QString& where, const QString& condition) {
    const ConditionReading reading = readConditionForCheck(condition, m_knownFlags);
    for (const QString& problem : reading.warnings)
        warning(file, where, problem);
    for (const QString& flag : reading.testedFlags) {
        // Looks in flagsSet, not flagsSetTrue: a flag that is only ever set to false may still be
        // tested on purpose.
        if (m_facts.flagsSet.contains(flag) || m_reportedTerms.contains(file + QStringLiteral("|flag|") + flag))
            continue;
        // The file is part of the term, so the same flag tested in two chapters is reported in
        // both, at the first place found in each. The "|flag|" and "|item|" parts keep a flag and
        // an item of the same name apart.
        m_reportedTerms.insert(file + QStringLiteral("|flag|") + flag);
        warning(file, where,
                QStringLiteral("flag \"%1\" is tested but no action sets it%2").arg(flag, didYouMean(flag, m_knownFlags)));
    }
    for (const QString& item : reading.testedItems) {
        if (m_facts.itemsGiven.contains(item) || m_reportedTerms.contains(file + QStringLiteral("|item|") + item))
            continue;
        m_reportedTerms.insert(file + QStringLiteral("|item|") + item);
        warning(file, where,
                QStringLiteral("item \"%1\" is required but no action gives it%2").arg(item, didYouMean(item, m_knownItems)));
    }
}

// Completion and the two ways of discovery are judged separately, so one milestone can get up to
// three warnings. Flags come from the pooled facts and may be set in any chapter, but a discovered
// node has to belong to this one.
void ContentChecker::checkMilestones(const QString& file, const StoryCampaign& story) {
    // A milestone is reached when the flag with its key is true.
    for (const auto& [key, milestone] : story.milestones) {
        const QString where = QStringLiteral("milestones.") + key;
        // The narrower set is needed here: a flag that is only ever set to false does not complete
        // a milestone.
        if (!m_facts.flagsSetTrue.contains(key))
            warning(file, where,
                    QStringLiteral("%1 milestone \"%2\" can never be completed: no action sets flag \"%3\" to true%4")
                        .arg(milestone.isRequired ? QStringLiteral("required") : QStringLiteral("optional"),
                             milestone.title, key, didYouMean(key, m_knownFlags)));
        if (milestone.discoveredNode && !story.nodes.contains(*milestone.discoveredNode))
            warning(file, where + QStringLiteral(".discovered_node"),
                    QStringLiteral("\"%1\" is not a node of the chapter, so visiting nothing discovers the "
                                   "milestone%2")
                        .arg(*milestone.discoveredNode, didYouMean(*milestone.discoveredNode, namesOf(story.nodes))));
        if (milestone.discoveredFlag && !m_facts.flagsSetTrue.contains(*milestone.discoveredFlag))
            warning(file, where + QStringLiteral(".discovered_flag"),
                    QStringLiteral("no action sets flag \"%1\" to true, so it never discovers the milestone%2")
                        .arg(*milestone.discoveredFlag, didYouMean(*milestone.discoveredFlag, m_knownFlags)));
    }
}

// Breadth-first walk over the choices from the starting node, which must exist. Conditions are
// ignored and both outcomes of a roll are followed, so a node reported here has no route at all,
// while one behind a condition that never holds goes unreported.
void ContentChecker::checkReachable(const QString& file, const StoryCampaign& story) {
    QSet<QString> reached{story.startingNode};
    QQueue<QString> queue;
    queue.enqueue(story.startingNode);
    const auto visit = [&](const QString& id) {
        // Marking a node when it is queued lets it in only once, so the walk ends even on loops:
        // with a > b > a, the second "a" is already reached. The contains test keeps unknown
        // targets, reported elsewhere, out of the lookup below.
        if (story.nodes.contains(id) && !reached.contains(id)) {
            reached.insert(id);
            queue.enqueue(id);
        }
    };
    while (!queue.isEmpty()) {
        for (const Choice& choice : story.nodes.find(queue.dequeue())->choices) {
            // Restarts and next_chapter lead to no node by name, so they add no path.
            if (reservedChoiceOf(choice) != ReservedChoice::None)
                continue;
            if (choice.type == QLatin1String("navigate")) {
                if (choice.targetNode)
                    visit(*choice.targetNode);
            } else if (choice.rollDetails) {
                visit(choice.rollDetails->successNode);
                visit(choice.rollDetails->failureNode);
            }
        }
    }
    for (const auto& [key, node] : story.nodes)
        if (!reached.contains(key))
            warning(file, QStringLiteral("nodes.") + key,
                    QStringLiteral("no path from the starting node reaches this node"));
}

// The resolved path decides where to look: web addresses are skipped, "assets/" paths are sought
// in the bundle, and anything else on disk. The reference is only quoted, so the author sees the
// text as written beside the place searched.
void ContentChecker::checkPicture(const QString& file, const QString& where, const QString& reference,
                                  const QString& resolved) {
    if (resolved.startsWith(QLatin1String("http://")) || resolved.startsWith(QLatin1String("https://")))
        return; // web pictures are the server's business
    if (resolved.startsWith(QLatin1String("assets/"))) {
        if (!m_bundle->contains(resolved))
            warning(file, where,
                    QStringLiteral("picture \"%1\" is not in the asset bundle (looked for %2 in %3)")
                        .arg(reference, resolved, m_bundle->describe()));
        return;
    }
    if (!detail::isExistingFile(resolved))
        warning(file, where,
                QStringLiteral("picture \"%1\" is not in the campaign (looked for %2)").arg(reference, resolved));
}

// For example, "potion.png" in campaign "demo" becomes "demo/potion.png", while
// "assets/potion.png" is returned unchanged and so reaches the bundle test in checkPicture.
QString ContentChecker::itemPicturePath(const QString& reference, const CampaignManifest& campaign) {
    if (reference.startsWith(QLatin1String("assets/")) || reference.startsWith(QLatin1String("http")) ||
        reference.startsWith(QLatin1Char('/')))
        return reference;
    return campaign.path + QLatin1Char('/') + reference;
}

} // namespace

// Lets UnreadableCheckInput through, for instance when the folder has no campaign.json; callers
// that cannot handle it should use checkCampaignFolderNow.
Findings checkCampaignContent(const AssetBundlePtr& bundle, const QString& folder) {
    ContentChecker checker(bundle);
    checker.checkCampaign(folder);
    return checker.takeFindings();
}

// Also throws UnreadableCheckInput when the file cannot be read.
Findings checkStoryContent(const AssetBundlePtr& bundle, const QString& file) {
    ContentChecker checker(bundle);
    checker.checkStoryFile(file);
    return checker.takeFindings();
}

// For callers that want findings in every case of unreadable input. The exception discards the
// checker along with what it had gathered, so the result is then this single error and not a
// partial list.
Findings checkCampaignFolderNow(const AssetBundlePtr& bundle, const QString& folder) {
    try {
        return checkCampaignContent(bundle, folder);
    } catch (const UnreadableCheckInput& e) {
        return {Finding{true, e.file(), QString(), e.reason()}};
    }
}

} // namespace talevar
