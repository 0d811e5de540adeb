#pragma once

#include "core/json/json_reader.h"
#include "core/services/asset_bundle.h"
#include "core/util/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace talevar {

struct ChapterManifest {
    QString id;
    int number = 1;
    QString title;
    QString path; // sub-folder of the campaign folder holding the chapter's story file

    static ChapterManifest fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    bool operator==(const ChapterManifest&) const = default;
};

// An entry of a campaign's item catalogue (the map key is the item id).
struct CampaignItem {
    QString name;
    QString category = QStringLiteral("quest");
    double weight = 1.0;
    int value = 0;
    QString description;
    QString asset;

    static CampaignItem fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    bool operator==(const CampaignItem&) const = default;
};

// One installed campaign: its campaign.json plus where it lives. For a shipped campaign
// `path` is a bundle folder ("assets/campaigns/x") and `bundle` is the bundle it lives in.
struct CampaignManifest {
    QString id;
    QString slug;
    QString title = QStringLiteral("Untitled");
    QString author = QStringLiteral("Anonymous");
    QString description;
    std::optional<QString> overview;
    QString coverAsset = QStringLiteral("cover.jpg");
    std::optional<QString> defaultCharacter;
    QString path;
    bool isBundled = false;
    QList<ChapterManifest> chapters;
    OrderedMap<QString, CampaignItem> items;
    AssetBundlePtr bundle; // the bundle a shipped campaign is read from; null for campaigns on disk
    // Played straight from an author's folder (a development folder), not installed.
    bool isDevelopment = false;
    // "rewind": false turns taking back choices off for the whole campaign.
    bool rewindAllowed = true;
    // "version": the author's text for this release ("1.2.0"); see compareVersions.
    std::optional<QString> version;

    // Throws FormatError for values of the wrong type.
    static CampaignManifest fromJson(const Json& json, const QString& path, bool isBundled,
                                     AssetBundlePtr bundle = nullptr);
    // Writes no "items" and nothing for isBundled; "rewind" only when it is false, "version"
    // only when there is one.
    Json toJson() const;

    // The key progress and the last session are stored under: slug, else id.
    QString campaignKey() const { return slug.isEmpty() ? id : slug; }
    // Chapters whose story.json exists; never empty while `chapters` is not.
    QList<ChapterManifest> installedChapters() const;
    QString resolvedCoverPath() const;

    bool operator==(const CampaignManifest& o) const {
        return id == o.id && slug == o.slug && title == o.title && author == o.author &&
               description == o.description && overview == o.overview && coverAsset == o.coverAsset &&
               defaultCharacter == o.defaultCharacter && path == o.path && isBundled == o.isBundled &&
               isDevelopment == o.isDevelopment &&
               rewindAllowed == o.rewindAllowed && version == o.version &&
               chapters == o.chapters && items == o.items;
    }
};

// assets/registry.json: the bundle folders of the shipped campaigns.
struct CampaignRegistry {
    QStringList installedCampaignPaths;

    static CampaignRegistry fromJson(const Json& json);
};

} // namespace talevar
