#pragma once

#include <QByteArray>
#include <QString>

namespace talevar::test {

// A small campaign as an author keeps it in a folder of their own: one chapter, "gate" (its
// choice "enter" sets gate_opened and gives a rusty_key) leading to "hall".
struct DevCampaign {
    // The chapter with `hallText` as the hall's text.
    static QByteArray story(const QString& hallText = QStringLiteral("A quiet hall."));
    // The chapter without "hall": "enter" leads to "yard" instead.
    static QByteArray storyWithoutHall();
    // Writes campaign.json and chapter_01/story.json into `folder`; false on failure.
    static bool write(const QString& folder);
    static QString storyFile(const QString& folder) { return folder + QStringLiteral("/chapter_01/story.json"); }
};

// Replaces `path` the way editors that save by rename do: a new file beside it, renamed over it.
bool replaceByRename(const QString& path, const QByteArray& content);

} // namespace talevar::test
