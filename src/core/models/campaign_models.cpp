/*
 * Turns campaign manifests and the registry of shipped campaigns from JSON into structs, writes
 * manifests back, and works out which chapters and which cover a campaign can show. Reading starts
 * at the manifest, which hands each chapter and item entry to that type's own reader along with
 * its place in the JSON. Where the campaign lives is not read from the JSON but supplied by the
 * caller, and the later lookups build their paths from it. The chapter check asks the bundle for
 * shipped campaigns and the file system for others.
 */
#include "core/models/campaign_models.h"

#include "core/util/text.h"

#include <QFileInfo>

namespace talevar {

using json::ObjectReader;

ChapterManifest ChapterManifest::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    ChapterManifest c;
    c.number = static_cast<int>(r.truncated("number", 1));
    const std::optional<QString> id = r.optionalString("id");
    // Number 3 without an id gives "chapter_03", while 12 gives "chapter_12". The same text is the
    // default sub-folder below, so a chapter with no id and no path still points at a folder.
    const QString fallbackId = (id && !id->isEmpty())
                                   ? *id
                                   : QStringLiteral("chapter_") + QString::number(c.number).rightJustified(2, QLatin1Char('0'));
    // An id that is present but empty stays empty; only the default path falls back to the
    // numbered form.
    c.id = id ? *id : fallbackId;
    c.title = r.string("title", QStringLiteral("Chapter ") + QString::number(c.number));
    c.path = r.string("path", fallbackId);
    return c;
}

Json ChapterManifest::toJson() const {
    Json j = Json::object();
    j["id"] = json::str(id);
    j["number"] = number;
    j["title"] = json::str(title);
    j["path"] = json::str(path);
    return j;
}

CampaignItem CampaignItem::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    CampaignItem i;
    i.name = r.string("name", QString());
    i.category = r.string("category", QStringLiteral("quest"));
    i.weight = r.number("weight", 1.0);
    i.value = static_cast<int>(r.truncated("value", 0));
    i.description = r.string("description", QString());
    i.asset = r.string("asset", QString());
    return i;
}

Json CampaignItem::toJson() const {
    Json j = Json::object();
    j["name"] = json::str(name);
    j["category"] = json::str(category);
    j["weight"] = weight;
    j["value"] = value;
    j["description"] = json::str(description);
    j["asset"] = json::str(asset);
    return j;
}

// `path` is the campaign's folder here, not a place in the JSON as in the other readers, so the
// reader gets an empty path for the root.
CampaignManifest CampaignManifest::fromJson(const Json& j, const QString& path, bool isBundled,
                                            AssetBundlePtr bundle) {
    ObjectReader r(j, QString());
    CampaignManifest m;
    m.id = r.string("id", QString());
    m.slug = r.string("slug", QString());
    m.title = r.string("title", QStringLiteral("Untitled"));
    m.author = r.string("author", QStringLiteral("Anonymous"));
    m.overview = r.optionalString("overview");
    m.description = r.string("description", m.overview.value_or(QString()));
    m.coverAsset = r.string("cover_asset", QStringLiteral("cover.jpg"));
    m.defaultCharacter = r.optionalString("default_character");
    m.rewindAllowed = r.boolean("rewind", true);
    m.version = r.optionalString("version");
    m.path = path;
    m.isBundled = isBundled;
    // A bundle passed for a campaign on disk is dropped, which keeps `bundle` null whenever
    // isBundled is false.
    m.bundle = isBundled ? std::move(bundle) : nullptr;
    // Unlike the items below, no chapter entry is skipped; each one goes to the chapter reader, in
    // file order.
    if (const Json* chapters = r.array("chapters")) {
        for (std::size_t i = 0; i < chapters->size(); ++i)
            m.chapters.append(ChapterManifest::fromJson((*chapters)[i], json::indexPath(QStringLiteral("chapters"), i)));
    }
    if (const Json* items = r.object("items")) {
        for (auto it = items->begin(); it != items->end(); ++it) {
            if (!it.value().is_object())
                continue; // the catalogue is lenient: non-object entries are skipped
            const QString key = json::qstr(it.key());
            m.items.insert(key, CampaignItem::fromJson(it.value(), json::childPath(QStringLiteral("items"), key)));
        }
    }
    return m;
}

// The folder is written as "path", but fromJson does not read it back: it takes the folder from
// its caller.
Json CampaignManifest::toJson() const {
    Json j = Json::object();
    j["id"] = json::str(id);
    j["slug"] = json::str(slug);
    j["title"] = json::str(title);
    j["author"] = json::str(author);
    j["description"] = json::str(description);
    if (overview)
        j["overview"] = json::str(*overview);
    j["cover_asset"] = json::str(coverAsset);
    // A missing default character is written as null, whereas a missing overview or version leaves
    // its key out.
    j["default_character"] = defaultCharacter ? json::str(*defaultCharacter) : Json(nullptr);
    j["path"] = json::str(path);
    if (!rewindAllowed)
        j["rewind"] = false;
    if (version)
        j["version"] = json::str(*version);
    Json chs = Json::array();
    for (const ChapterManifest& c : chapters)
        chs.push_back(c.toJson());
    j["chapters"] = std::move(chs);
    return j;
}

// Keeps the manifest's order. When no story is found, the first listed chapter is returned all the
// same, so a result of one chapter does not prove that its story.json exists.
QList<ChapterManifest> CampaignManifest::installedChapters() const {
    QList<ChapterManifest> present;
    for (const ChapterManifest& c : chapters) {
        // An empty chapter path gives "folder//story.json", hence the collapsed slashes for the
        // bundle lookup.
        const QString storyPath = path + QLatin1Char('/') + c.path + QStringLiteral("/story.json");
        // A shipped campaign's chapters live in the bundle, not on the working folder.
        const bool exists = isBundled ? (bundle && bundle->contains(collapseDoubleSlashes(storyPath)))
                                      : QFileInfo::exists(storyPath);
        if (exists)
            present.append(c);
    }
    if (!present.isEmpty())
        return present;
    if (chapters.isEmpty())
        return {};
    return {chapters.first()};
}

// Tries the manifest's cover first, then that of the last installed chapter, then the campaign
// folder's own. It only builds the path and does not check that the image exists.
QString CampaignManifest::resolvedCoverPath() const {
    if (!coverAsset.isEmpty()) {
        if (coverAsset.startsWith(QLatin1String("assets/")))
            return coverAsset;
        // An installed campaign's cover must lie in its folder; one that climbs out counts as
        // missing, which means the default cover.jpg.
        QString relative = coverAsset;
        // Leading slashes are removed only for the folder check; the path returned below uses
        // coverAsset as written.
        while (relative.startsWith(QLatin1Char('/')))
            relative.remove(0, 1);
        if (!isBundled && !relative.isEmpty() && !staysInsideFolder(relative))
            return path + QStringLiteral("/cover.jpg");
        return path + QLatin1Char('/') + coverAsset;
    }
    // Reached only with an empty cover_asset. With chapters 1 and 2 present out of three, the
    // cover of chapter 2 is used.
    const QList<ChapterManifest> installed = installedChapters();
    if (!installed.isEmpty())
        return path + QLatin1Char('/') + installed.last().path + QStringLiteral("/cover.jpg");
    if (chapters.isEmpty())
        return path + QStringLiteral("/cover.jpg");
    return path + QLatin1Char('/') + chapters.first().path + QStringLiteral("/cover.jpg");
}

CampaignRegistry CampaignRegistry::fromJson(const Json& j) {
    ObjectReader r(j, QString());
    CampaignRegistry reg;
    if (const Json* paths = r.array("installed_campaign_paths")) {
        for (const Json& p : *paths)
            reg.installedCampaignPaths.append(json::textForm(p));
    }
    return reg;
}

} // namespace talevar
