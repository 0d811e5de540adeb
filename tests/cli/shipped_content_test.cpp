/*
 * Holds the real campaigns in the source tree to a standard, both as playable content and as
 * prose. The first tests start the built command line program on the shipped campaign and on each
 * store campaign, and expect check and random play to report nothing. The later ones read the JSON
 * directly, collect the texts a reader sees together with their places, and search them for
 * protagonist names and gendered address. Both halves share the list of store folders, so a
 * campaign added there is covered without a change here.
 */
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace talevar::test {
namespace {

// The shipped campaign must stay sound: no finding from check, and random play meets no
// error and never gets stuck.
ProgramRun runOnShippedContent(const QStringList& args, const TempDocuments& documents) {
    // The program inherits the system environment, and insert() replaces any documents folder
    // already set there, so a run uses the test's temporary folder instead of the user's own.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TALEVAR_DOCUMENTS_DIR"), documents.path());
    return runProgram(QStringLiteral(TALEVAR_CLI_PATH), args, environment);
}

// The source directory is a string literal supplied by the build, so it joins with the rest of the
// path at compile time.
const QString kVault = QStringLiteral(TALEVAR_SOURCE_DIR "/assets/campaigns/sunken_vault");

TEST(ShippedContent, CheckFindsNothing) {
    TempDocuments documents;
    const ProgramRun run = runOnShippedContent({QStringLiteral("check"), kVault}, documents);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    // The closing line is compared as well as the status because it counts warnings too.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("0 errors, 0 warnings\n"))) << run.out.toStdString();
}

TEST(ShippedContent, TenThousandRandomRunsPerChapterMeetNoErrorAndNoStuckRun) {
    TempDocuments documents;
    const ProgramRun run = runOnShippedContent(
        {QStringLiteral("randomtest"), kVault, QStringLiteral("--runs"), QStringLiteral("10000"), QStringLiteral("--seed"),
         QStringLiteral("11")},
        documents);
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    // Requiring the report to end here also rules out the "chapter without an ending" count, which
    // would follow on the same line.
    EXPECT_TRUE(run.out.endsWith(QStringLiteral("0 errors, 0 stuck nodes\n"))) << run.out.toStdString();
    // Each node has to turn up in at least one run. With a fixed seed the result repeats, but a
    // new node that random play reaches very seldom can fail this check.
    EXPECT_FALSE(run.out.contains(QStringLiteral("never reached"))) << run.out.toStdString();
}

// Every campaign folder the store serves is laid out as an installed campaign and must be as
// sound as the shipped one.
QStringList storeCampaigns() {
    QStringList folders;
    const QDir store(QStringLiteral(TALEVAR_SOURCE_DIR "/store"));
    // Folders without a campaign.json are passed over, and sorting by name keeps the order the
    // same on each machine.
    for (const QString& name : store.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFileInfo::exists(store.filePath(name) + QStringLiteral("/campaign.json")))
            folders.append(store.filePath(name));
    return folders;
}

TEST(StoreContent, EveryStoreCampaignPassesCheckAndRandomPlay) {
    const QStringList folders = storeCampaigns();
    // Without this, an empty list would skip the loop and the test would pass having checked
    // nothing.
    ASSERT_FALSE(folders.isEmpty()) << "no campaign folder under store/";
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        // A new documents folder for each campaign keeps one campaign's runs from affecting the
        // next.
        TempDocuments documents;
        const ProgramRun check = runOnShippedContent({QStringLiteral("check"), folder}, documents);
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        EXPECT_TRUE(check.out.endsWith(QStringLiteral("0 errors, 0 warnings\n"))) << check.out.toStdString();

        const ProgramRun play = runOnShippedContent({QStringLiteral("randomtest"), folder, QStringLiteral("--runs"),
                                                  QStringLiteral("2000"), QStringLiteral("--seed"), QStringLiteral("5")},
                                                 documents);
        EXPECT_EQ(play.exitCode, 0) << play.out.toStdString();
        EXPECT_TRUE(play.out.endsWith(QStringLiteral("0 errors, 0 stuck nodes\n"))) << play.out.toStdString();
        EXPECT_FALSE(play.out.contains(QStringLiteral("never reached"))) << play.out.toStdString();
    }
}

// Any character can play any campaign, so no campaign text may name the protagonist or give the
// reader a gender.

// Every campaign folder a reader can get: the shipped ones and the store's.
QStringList allCampaigns() {
    QStringList folders;
    const Json registry = json::parse(readFile(QStringLiteral(TALEVAR_SOURCE_DIR "/assets/registry.json")));
    // The registry holds paths relative to the source tree, hence the prefix. at() throws when the
    // key is missing, so a changed registry fails the test instead of quietly shortening the list.
    for (const Json& path : registry.at("installed_campaign_paths"))
        folders.append(QStringLiteral(TALEVAR_SOURCE_DIR "/") + json::qstr(path.get<std::string>()));
    return folders + storeCampaigns();
}

Json readJson(const QString& file) {
    return json::parse(readFile(file));
}

// Every name a protagonist can have: the stock characters and every campaign's default character.
QStringList protagonistNames(const QStringList& campaigns) {
    QStringList files;
    const QDir stock(QStringLiteral(TALEVAR_SOURCE_DIR "/assets/characters"));
    for (const QString& name : stock.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        files.append(stock.filePath(name));
    for (const QString& folder : campaigns) {
        const Json campaign = readJson(folder + QStringLiteral("/campaign.json"));
        // A campaign that names no default character falls back to character.json. If that file
        // does not exist either, the campaign adds no name of its own.
        const QString file = json::qstr(campaign.value("default_character", std::string("character.json")));
        if (QFileInfo::exists(folder + QLatin1Char('/') + file))
            files.append(folder + QLatin1Char('/') + file);
    }
    QStringList names;
    for (const QString& file : files)
        names.append(json::qstr(readJson(file).at("name").get<std::string>()));
    return names;
}

// A name part is matched as a capitalised whole word, so NPC names that merely contain one
// (Marrowdown) and ordinary words that double as surnames (hale, marrow) do not count.
QList<QRegularExpression> namePatterns(const QStringList& names) {
    // Each part of a name gets its own pattern, so a first name or a surname alone is found as
    // well. escape() keeps punctuation in a name from acting as pattern syntax, and the missing
    // case option is what makes capitals count.
    QList<QRegularExpression> patterns;
    for (const QString& name : names)
        for (const QString& part : name.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            patterns.append(QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(part) +
                                               QStringLiteral("\\b")));
    return patterns;
}

// Words a speaker uses to address the listener by gender, and phrases that give the reader one.
QList<QRegularExpression> genderedAddressPatterns() {
    // These are pattern fragments, not plain words: "ma['’]am" takes a straight or a curly
    // apostrophe, and "boys" counts only after "you were", with "both" or "all" allowed between.
    // The order matters to the test of the matching rules, which gets its hits form by form.
    const char* const forms[] = {
        "sir", "madam", "ma['’]am", "milord", "milady", "lady", "gentleman", "lad", "lass", "laddie", "lassie",
        "sonny", "my boy", "my girl", "young man", "young woman", "you were (?:both |all )?(?:boys|girls|lads|lasses)",
    };
    QList<QRegularExpression> patterns;
    // The group makes the word boundaries apply to the fragment as a whole, so "lad" is not found
    // in "ladder". fromUtf8() is needed for the curly apostrophe, which takes more than one byte.
    for (const char* form : forms)
        patterns.append(QRegularExpression(QStringLiteral("\\b(?:") + QString::fromUtf8(form) + QStringLiteral(")\\b"),
                                           QRegularExpression::CaseInsensitiveOption));
    return patterns;
}

// Every text of a JSON value with its path.
void collectTexts(const Json& value, const QString& path, QList<std::pair<QString, QString>>& out) {
    if (value.is_string()) {
        out.append({path, json::qstr(value.get<std::string>())});
    } else if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            collectTexts(it.value(), json::childPath(path, json::qstr(it.key())), out);
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            collectTexts(value[i], json::indexPath(path, i), out);
    }
}

// The texts a reader sees from one campaign folder, keyed by "file, place". The author's credit
// and the default character's own record (its name) are not prose addressed to the reader.
QList<std::pair<QString, QString>> readerTexts(const QString& folder) {
    QList<std::pair<QString, QString>> texts;
    const QString root = QStringLiteral(TALEVAR_SOURCE_DIR "/");
    const auto add = [&](const QString& file, const Json& value, const QString& path) {
        QList<std::pair<QString, QString>> found;
        collectTexts(value, path, found);
        // Each folder starts with this same root, so cutting off its length leaves a path such as
        // "store/...", which the allowance table can match on any machine.
        const QString shown = QString(file).remove(0, root.size());
        for (auto& [where, text] : found) {
            // nodes.<id>.… names the node; anything else is named by its path.
            static const QRegularExpression node(QStringLiteral("^nodes\\.([^.\\[]+)"));
            // For "nodes.cell.choices[0].text" the capture stops at the next dot and gives "node
            // cell (nodes.cell.choices[0].text)". A path outside nodes is kept as it is.
            const QRegularExpressionMatch m = node.match(where);
            const QString place = m.hasMatch() ? QStringLiteral("node %1 (%2)").arg(m.captured(1), where) : where;
            texts.append({shown + QStringLiteral(", ") + place, text});
        }
    };
    // This copy is not const because the credit is erased from it before the texts are collected.
    Json campaign = readJson(folder + QStringLiteral("/campaign.json"));
    campaign.erase("author");
    add(folder + QStringLiteral("/campaign.json"), campaign, QString());
    const QString characterFile =
        folder + QLatin1Char('/') + json::qstr(campaign.value("default_character", std::string("character.json")));
    if (QFileInfo::exists(characterFile)) {
        const Json character = readJson(characterFile);
        // Only the progress part of the character is read, under its own path, so the name in the
        // record cannot count as a finding.
        if (character.contains("campaign_progress"))
            add(characterFile, character.at("campaign_progress"), QStringLiteral("campaign_progress"));
    }
    QDirIterator stories(folder, {QStringLiteral("story.json"), QStringLiteral("chapter.json")}, QDir::Files,
                         QDirIterator::Subdirectories);
    QStringList storyFiles;
    while (stories.hasNext())
        storyFiles.append(stories.next());
    // The iterator promises no order, so sorting keeps the findings in the same order from run to
    // run.
    storyFiles.sort();
    for (const QString& file : storyFiles)
        add(file, readJson(file), QString());
    return texts;
}

// An exception for one word in one place. The place is compared as a prefix, so it should end in
// the space after the node id; otherwise it would also cover nodes whose ids merely begin the same
// way.
struct Allowed {
    const char* place;  // the start of a finding's "file, place"
    const char* word;
    const char* why;
};

TEST(CampaignProse, NoTextNamesTheProtagonistOrGivesTheReaderAGender) {
    const QStringList campaigns = allCampaigns();
    const QStringList names = protagonistNames(campaigns);
    // These lower bounds guard against an empty search: with no campaigns or no names there would
    // be nothing to find, and the test would pass.
    ASSERT_GE(campaigns.size(), 3);
    ASSERT_GE(names.size(), campaigns.size());
    const QList<QRegularExpression> nameForms = namePatterns(names);
    const QList<QRegularExpression> addressForms = genderedAddressPatterns();
    const Allowed allowed[] = {
        {"store/saffron_ledger/chapter_01/story.json, node obelia_terms ", "madam",
         "her clerk speaks to Obelia, not to the reader"},
    };
    // One mark for each allowance, set when it excuses a word. An entry still unmarked at the end
    // fails the test, so an exception cannot outlive the text it was made for.
    std::vector<bool> allowanceUsed(std::size(allowed), false);

    QStringList findings;
    for (const QString& folder : campaigns) {
        for (const auto& [place, text] : readerTexts(folder)) {
            QStringList words;
            for (const QList<QRegularExpression>* forms : {&nameForms, &addressForms})
                for (const QRegularExpression& form : *forms)
                    for (auto it = form.globalMatch(text); it.hasNext();)
                        words.append(it.next().captured());
            for (const QString& word : words) {
                bool excused = false;
                for (std::size_t i = 0; i < std::size(allowed); ++i) {
                    // The captured word keeps the case of the text, so it is compared without
                    // case: "Madam" is excused by "madam". Both place and word must fit, so other
                    // forms in the same node are still reported.
                    if (place.startsWith(QString::fromUtf8(allowed[i].place)) &&
                        word.compare(QString::fromUtf8(allowed[i].word), Qt::CaseInsensitive) == 0) {
                        excused = true;
                        allowanceUsed[i] = true;
                    }
                }
                if (!excused)
                    findings.append(place + QStringLiteral(": \"") + word + QLatin1Char('"'));
            }
        }
    }
    // A word that occurs twice in one text, or a name part shared by two characters, gives the
    // same finding more than once.
    findings.removeDuplicates();
    // All findings are joined into one message, so a single run shows every place to be changed.
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
    for (std::size_t i = 0; i < std::size(allowed); ++i)
        EXPECT_TRUE(allowanceUsed[i]) << "stale allowance: " << allowed[i].place << allowed[i].word;
}

// The matching rules on their own: names as written, not as parts of other words.
TEST(CampaignProse, NamesMatchAsWholeCapitalisedWordsAndAddressFormsInAnyCase) {
    const QList<QRegularExpression> nameForms =
        namePatterns({QStringLiteral("Ysolde Marrow"), QStringLiteral("Brannoc Hale")});
    const QList<QRegularExpression> addressForms = genderedAddressPatterns();
    // Goes through the patterns one after another, so the hits come in the order of the patterns
    // and not of the text.
    const auto hits = [](const QList<QRegularExpression>& forms, const QString& text) {
        QStringList words;
        for (const QRegularExpression& form : forms)
            for (auto it = form.globalMatch(text); it.hasNext();)
                words.append(it.next().captured());
        return words;
    };
    // The lists are compared with their order. In the last case "lady" stands first in the text,
    // but "Ma'am" is expected first because its form comes earlier in the table.
    const struct {
        const char* text;
        QStringList names;
        QStringList address;
    } cases[] = {
        {"\"Brannoc. Over here.\"", {QStringLiteral("Brannoc")}, {}},
        {"Hesk Marrowdown hums; the broth is hale and good for the marrow.", {}, {}},
        {"Ysolde Marrow, you owe me.", {QStringLiteral("Ysolde"), QStringLiteral("Marrow")}, {}},
        {"when you were boys", {}, {QStringLiteral("you were boys")}},
        {"\"Thank you, Sir,\" says the clerk. A ladder; a salad.", {}, {QStringLiteral("Sir")}},
        {"For a lady who haggles, Ma'am.", {}, {QStringLiteral("Ma'am"), QStringLiteral("lady")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(hits(nameForms, QString::fromUtf8(c.text)), c.names);
        EXPECT_EQ(hits(addressForms, QString::fromUtf8(c.text)), c.address);
    }
}

} // namespace
} // namespace talevar::test
