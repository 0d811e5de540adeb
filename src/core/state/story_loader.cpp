/*
 * Finds and reads the story text of a chapter, from the asset bundle for a bundled campaign and
 * from the disk otherwise, and looks up chapters in a manifest. On disk a missing story gives an
 * empty result, which callers must test before parsing.
 */
#include "core/state/story_loader.h"

#include "core/engine/engine_errors.h"
#include "core/services/storage_files.h"
#include "core/util/text.h"

namespace talevar {

QByteArray loadChapterStoryText(const CampaignManifest& campaign, const ChapterManifest& chapter) {
    if (campaign.isBundled) {
        // A campaign path "base/" with chapter "ch1" would give "base//ch1/story.json"; collapsing
        // makes it "base/ch1/story.json".
        const QString key = collapseDoubleSlashes(campaign.path + QLatin1Char('/') + chapter.path +
                                                  QStringLiteral("/story.json"));
        const auto bytes = campaign.bundle ? campaign.bundle->loadBytes(key) : std::nullopt;
        if (!bytes)
            throw ContentError(QStringLiteral("Unable to load asset: \"%1\"").arg(key));
        return *bytes;
    }
    // A chapter folder that climbs out of its campaign counts as missing.
    if (!chapter.path.isEmpty() && !staysInsideFolder(chapter.path))
        return {};
    const QString file = storyFilePath(campaign, chapter);
    return file.isEmpty() ? QByteArray() : detail::readWholeFile(file);
}

QString storyFilePath(const CampaignManifest& campaign, const ChapterManifest& chapter) {
    const QString folder = withForwardSlashes(campaign.path) + QLatin1Char('/') + withForwardSlashes(chapter.path);
    for (const QString& name : {QStringLiteral("/story.json"), QStringLiteral("/chapter.json")})
        if (detail::isExistingFile(folder + name))
            return folder + name;
    return {};
}

// All paths are tried before any id, so key "b" picks a later chapter with path "b" over an
// earlier one with id "b". The result points into the campaign's list and is null without a match.
const ChapterManifest* chapterNamed(const CampaignManifest& campaign, const QString& key) {
    for (const ChapterManifest& c : campaign.chapters)
        if (c.path == key)
            return &c;
    for (const ChapterManifest& c : campaign.chapters)
        if (c.id == key)
            return &c;
    return nullptr;
}

} // namespace talevar
