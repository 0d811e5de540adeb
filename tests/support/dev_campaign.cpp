/*
 * Builds the chapter JSON of a tiny campaign by joining text, writes it to a folder and can swap a
 * file by rename. Both chapter variants go through storyWith, which supplies the starting node
 * "gate", while the caller supplies the second node. Nothing is parsed or escaped on the way.
 */
#include "support/dev_campaign.h"

#include "support/test_support.h"

#include <QFile>

#include <cstdio>

namespace talevar::test {

namespace {

// `enterTarget` must be the id of the node in `lastNode`, or "enter" points at a node that does
// not exist. `lastNode` is a whole `"id": {...}` member, pasted in as it is.
QByteArray storyWith(const QByteArray& enterTarget, const QByteArray& lastNode) {
    return R"({"starting_node": "gate", "nodes": {
  "gate": {"id": "gate", "assets": {"location": "Iron Gate", "illustration": "gate.png"}, "text": "A rusted gate.",
           "choices": [{"id": "enter", "text": "Enter", "target_node": ")" +
           enterTarget + R"(",
                        "actions": [{"type": "SET_FLAG", "key": "gate_opened", "value": true},
                                    {"type": "ADD_INVENTORY", "key": "rusty_key", "value": "Rusty Key"}]}]},
  )" + lastNode + "}}";
}

} // namespace

// The text goes between JSON quotes unescaped, so a quote or backslash in `hallText` must already
// be escaped.
QByteArray DevCampaign::story(const QString& hallText) {
    return storyWith("hall", R"("hall": {"id": "hall", "assets": {"location": "Great Hall"}, "text": ")" +
                                 hallText.toUtf8() +
                                 R"(", "choices": [{"id": "back", "text": "Back", "target_node": "gate"}]})");
}

QByteArray DevCampaign::storyWithoutHall() {
    return storyWith("yard", R"("yard": {"id": "yard", "assets": {"location": "Yard"}, "text": "An empty yard.",
                                "choices": [{"id": "back", "text": "Back", "target_node": "gate"}]})");
}

bool DevCampaign::write(const QString& folder) {
    return writeFile(folder + QStringLiteral("/campaign.json"),
                     R"({"id": "dev_tale", "slug": "dev_tale", "title": "Dev Tale", "author": "An Author",
                         "chapters": [{"id": "ch_01", "number": 1, "title": "One", "path": "chapter_01"}]})") &&
           writeFile(storyFile(folder), story());
}

bool replaceByRename(const QString& path, const QByteArray& content) {
    // The new file sits in the same folder because rename(2) cannot cross file systems.
    const QString fresh = path + QStringLiteral(".new");
    if (!writeFile(fresh, content))
        return false;
    // rename(2) replaces the old file in one step, as editors do; QFile::rename would refuse.
    return std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace talevar::test
