#pragma once

#include "core/models/campaign_models.h"
#include "core/services/asset_bundle.h"

#include <QByteArray>

namespace talevar {

// Reads a chapter's story text. A shipped campaign reads "<campaign>/<chapter>/story.json"
// from its bundle (a missing asset throws ContentError naming the key). A campaign on disk
// tries story.json, then chapter.json, in the chapter folder; when neither exists the
// result is empty, and an unreadable file throws std::runtime_error naming it.
QByteArray loadChapterStoryText(const CampaignManifest& campaign, const ChapterManifest& chapter);

// The story file a chapter of a campaign on disk is read from (story.json, else chapter.json),
// or an empty text when there is none.
QString storyFilePath(const CampaignManifest& campaign, const ChapterManifest& chapter);

// The chapter of `campaign` a saved "current chapter" names: first by path, then by id.
const ChapterManifest* chapterNamed(const CampaignManifest& campaign, const QString& key);

} // namespace talevar
