/*
 * Makes a new character from command-line options, and hands the export and import subcommands to
 * the backup commands. The options fill a draft; its scores, skills and name go through core
 * checks that return a refusal text, empty when there is no objection. The accepted draft becomes
 * a Protagonist, is stored, and is reported from the stored copy together with the draft's scores.
 * Refusals leave by failBadInput, which throws, so code after such a call can rely on the check
 * having passed.
 */
#include "cli/cli_character.h"

#include "cli/cli_character_backup.h"

#include "core/engine/character_creation.h"
#include "core/services/character_editing.h"
#include "core/services/campaign_storage_service.h"
#include "core/services/character_storage_service.h"
#include "pictures/portrait_picture.h"

namespace talevar::cli {

namespace {

// The limits here are text only. The checks are made by pointBuyRefusal, skillRefusal and
// nameRefusal, so a change of rule there needs a change here as well.
const QString kUsage = QStringLiteral(
    "usage: talevar-cli character new --name NAME [--class CLASS] [--gender GENDER]\n"
    "                                 [--roll SEED | --point-buy STR,DEX,CON,INT,WIS,CHA]\n"
    "                                 [--skills sleight_of_hand=1,stealth=2,...] [--portrait FILE|ASSET]\n"
    "\n"
    "Creates a level-1 character in the characters folder, as the Create Character sheet does.\n"
    "Abilities: --roll rolls 4d6 and keeps the highest three for each ability, from SEED so the\n"
    "rolls repeat; --point-buy buys the six scores (8 to 15, 27 points: 1 a step to 13, 2 a step\n"
    "to 15). Without either the dice are rolled from fresh randomness.\n"
    "Skills: up to 4 ranks over sleight_of_hand, stealth, perception and athletics, at most 2 in one.\n"
    "Hit points 10 + 2 x CON modifier, energy 10 + CON modifier (at least 1), armour class\n"
    "10 + DEX modifier.\n"
    "Portrait: a picture file (copied beside the character, scaled to at most 1024 px) or a stock\n"
    "portrait such as assets/characters/character.jpg.\n"
    "A name that any character already has (ignoring case and outer spaces) is refused; a refusal\n"
    "writes nothing and exits with status 2.");

// Outer spaces are dropped, so "8, 10" works inside a list. Empty text fails too: in
// "15,14,,12,10,8" the third of the six parts stops the command. The argument `what` only opens
// the message.
int wholeNumber(const QString& text, const QString& what) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        failBadInput(QStringLiteral("%1: \"%2\" is not a whole number").arg(what, text));
    return value;
}

AbilityScores pointBuyScores(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    // Splitting keeps empty parts, so a part's position always matches its ability. The count must
    // be right before the loop below reads the parts by index.
    if (parts.size() != kAbilityCount)
        failBadInput(QStringLiteral("--point-buy needs six scores, STR,DEX,CON,INT,WIS,CHA; got \"%1\"").arg(text));
    AbilityScores scores{};
    for (int i = 0; i < kAbilityCount; ++i)
        scores[static_cast<std::size_t>(i)] = wholeNumber(parts.at(i), QStringLiteral("--point-buy"));
    // By the costs in the usage text, 15,15,15,8,8,8 spends 5 + 4 = 9 points on each 15 and
    // nothing on each 8, which makes the full 27.
    const QString refusal = pointBuyRefusal(scores);
    if (!refusal.isEmpty())
        failBadInput(refusal);
    return scores;
}

// Empty text gives no pairs and so the default skills, which is what runNew passes when --skills
// is absent. Empty parts are skipped, so a trailing comma does no harm. When one of the named
// skills is given twice, the later rank replaces the earlier one.
Skills parseSkills(const QString& text) {
    Skills skills;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            failBadInput(QStringLiteral("--skills needs SKILL=RANK pairs; got \"%1\"").arg(part));
        const QString key = part.left(equals).trimmed();
        const int rank = wholeNumber(part.mid(equals + 1), QStringLiteral("--skills ") + key);
        // A null pointer means the key is not one of the named skills. Its rank is kept under
        // otherSkills, and whether that is acceptable is left to skillRefusal.
        if (int* named = namedSkillRank(skills, key))
            *named = rank;
        else
            skills.otherSkills.insert(key, rank);
    }
    // Checked once all pairs are in, because the limit on total ranks spans several skills.
    const QString refusal = skillRefusal(skills);
    if (!refusal.isEmpty())
        failBadInput(refusal);
    return skills;
}

// "4 3 5 [1]": the dice of a roll, the one left out in brackets.
QString diceText(const AbilityRoll& roll) {
    QStringList dice;
    for (int i = 0; i < 4; ++i) {
        const QString die = QString::number(roll.dice[static_cast<std::size_t>(i)]);
        // The dropped die is found by position, not by value, so a tie still brackets just one:
        // dice 2 5 2 6 with dropped = 2 give "2 5 [2] 6".
        dice.append(i == roll.dropped ? QLatin1Char('[') + die + QLatin1Char(']') : die);
    }
    return dice.join(QLatin1Char(' '));
}

int runNew(const CliContext& context, const QStringList& args) {
    const Arguments a(args, {QStringLiteral("--name"), QStringLiteral("--class"), QStringLiteral("--gender"),
                             QStringLiteral("--roll"), QStringLiteral("--point-buy"), QStringLiteral("--skills"),
                             QStringLiteral("--portrait")});
    // Comes before the required options are checked, so --help works without --name.
    if (a.helpRequested()) {
        printLine(kUsage);
        return kExitOk;
    }
    a.expectPositionals(0, QStringLiteral("character new"));
    const std::optional<QString> name = a.value(QStringLiteral("--name"));
    // An empty "--name=" counts as given here; nameRefusal judges it further down.
    if (!name)
        failBadInput(QStringLiteral("character new needs --name"));
    const std::optional<QString> roll = a.value(QStringLiteral("--roll"));
    const std::optional<QString> pointBuy = a.value(QStringLiteral("--point-buy"));
    // Without this the point-buy branch below would win and the seed would be ignored in silence.
    if (roll && pointBuy)
        failBadInput(QStringLiteral("give either --roll or --point-buy, not both"));

    CharacterDraft draft;
    draft.name = *name;
    draft.characterClass = a.value(QStringLiteral("--class")).value_or(QString());
    draft.gender = a.value(QStringLiteral("--gender")).value_or(QString());
    draft.skills = parseSkills(a.value(QStringLiteral("--skills")).value_or(QString()));
    // Stays empty for point buy, which is how the report at the end knows that there are no dice
    // to show.
    std::optional<std::array<AbilityRoll, kAbilityCount>> rolls;
    if (pointBuy) {
        draft.scores = pointBuyScores(*pointBuy);
    } else {
        // A given seed makes the rolls repeatable. The rolls share their index with the scores and
        // with the ability labels, and the report relies on that.
        rolls = rollAbilities(roll ? randomFor(parseSeed(*roll)) : platformRandomSourceFactory());
        for (int i = 0; i < kAbilityCount; ++i)
            draft.scores[static_cast<std::size_t>(i)] = (*rolls)[static_cast<std::size_t>(i)].score();
    }

    // Every refusal comes before anything is written: the name, then the portrait.
    const CharacterStorageService storage(std::make_shared<const CampaignStorageService>(context.bundle, context.paths));
    const QString nameProblem = nameRefusal(draft.name, storage.loadAllCharacters());
    if (!nameProblem.isEmpty())
        failBadInput(nameProblem);
    std::optional<QByteArray> portraitJpeg;
    if (const std::optional<QString> portrait = a.value(QStringLiteral("--portrait"))) {
        // The prefix alone decides, so a picture in a local folder named assets has to be given as
        // "./assets/...". A stock portrait is recorded by its path in the draft, and no picture
        // bytes are passed on.
        if (portrait->startsWith(QLatin1String("assets/"))) {
            if (!context.bundle || !context.bundle->contains(*portrait))
                failBadInput(QStringLiteral("the portrait %1 is not in the asset bundle").arg(*portrait));
            draft.portrait = *portrait;
        } else {
            const PortraitPicture picture = preparePortrait(*portrait);
            if (!picture.ok())
                failBadInput(picture.error);
            // Held in memory until createCharacter receives it together with the character, so a
            // later refusal leaves no stray picture behind.
            portraitJpeg = picture.jpeg;
        }
    }

    const Protagonist character = characterFromDraft(draft);
    const CharacterWrite write = createCharacter(storage, character, portraitJpeg);
    if (!write.ok())
        failBadInput(write.error);
    // Read only after ok() has passed.
    const Protagonist& saved = *write.saved;
    printLine(QStringLiteral("%1: %2, %3, level %4").arg(saved.name, saved.characterClass, saved.gender).arg(saved.level));
    for (int i = 0; i < kAbilityCount; ++i) {
        const QString label = abilityLabels()[static_cast<std::size_t>(i)];
        const int score = draft.scores[static_cast<std::size_t>(i)];
        const int modifier = saved.attributes.getModifier(label.toLower());
        // A negative number brings its own sign, so only the plus is added: 2 prints as (+2), 0 as
        // (+0) and -1 as (-1). The score is padded to two columns to keep the lines aligned.
        QString line = QStringLiteral("%1 %2 (%3%4)")
                           .arg(label)
                           .arg(score, 2)
                           .arg(modifier >= 0 ? QStringLiteral("+") : QString())
                           .arg(modifier);
        if (rolls)
            line += QStringLiteral("  rolled ") + diceText((*rolls)[static_cast<std::size_t>(i)]);
        printLine(line);
    }
    printLine(QStringLiteral("HP %1  Energy %2  AC %3").arg(saved.health.max).arg(saved.energy.max).arg(saved.baseArmorClass));
    const std::optional<QString> dir = storage._charactersDir();
    printLine(QStringLiteral("Saved %1").arg(*dir + QLatin1Char('/') + CharacterStorageService::fileStemFor(*dir, saved) +
                                             QStringLiteral(".json")));
    return kExitOk;
}

} // namespace

int runCharacter(const CliContext& context, const QStringList& args) {
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printLine(kUsage + QStringLiteral("\n\n") + characterBackupUsage());
        // Both cases print the same help, but a call without a subcommand counts as bad input.
        return args.isEmpty() ? kExitBadInput : kExitOk;
    }
    // The subcommand's name is cut off, so the handler sees only its own arguments and answers a
    // --help among them itself.
    if (args.first() == QLatin1String("export"))
        return runCharacterExport(context, args.mid(1));
    if (args.first() == QLatin1String("import"))
        return runCharacterImport(context, args.mid(1));
    if (args.first() != QLatin1String("new"))
        failBadInput(QStringLiteral("unknown character command \"%1\" (new, export or import; talevar-cli character --help)")
                         .arg(args.first()));
    return runNew(context, args.mid(1));
}

} // namespace talevar::cli
