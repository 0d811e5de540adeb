/*
 * Reads and writes characters together with their attributes, skills, belongings and saved
 * progress in each campaign, and derives values for play and display from them. A stored character
 * is unwrapped first, then its reader passes each nested object to that part's own reader, along
 * with its place in the JSON for error reports. Missing parts are read from a shared empty object,
 * so each type's reader supplies its own defaults. Progress records and the chapter start kept
 * inside them share the inventory and flag helpers. Writing follows the same nesting, and some
 * optional members are left out when they are unset.
 */
#include "core/models/character_models.h"

#include "core/util/text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace talevar {

using json::ObjectReader;

namespace {
// A function-local static lives until the program ends, so callers can hold a reference to it
// without owning an object.
const Json& emptyObject() {
    static const Json e = Json::object();
    return e;
}
// Lets a missing section go through the same reader as a present one: without "health",
// Health::fromJson sees {} and gives 10 of 10. The reference may point into the JSON being read,
// so it must not outlive that JSON.
const Json& objectOrEmpty(const ObjectReader& r, const char* key) {
    const Json* v = r.object(key);
    return v ? *v : emptyObject();
}

// Keeps the order of the array and does not merge entries with the same id. A missing "inventory"
// gives an empty list.
QList<InventoryItem> readInventory(const ObjectReader& r) {
    QList<InventoryItem> items;
    if (const Json* inv = r.array("inventory")) {
        const QString base = r.pathOf("inventory");
        for (std::size_t i = 0; i < inv->size(); ++i)
            items.append(InventoryItem::fromJson((*inv)[i], json::indexPath(base, i)));
    }
    return items;
}

// A flag is set only by JSON true; any other value reads as false.
OrderedMap<QString, bool> readFlags(const ObjectReader& r) {
    OrderedMap<QString, bool> flags;
    if (const Json* object = r.object("flags")) {
        for (auto it = object->begin(); it != object->end(); ++it)
            flags.insert(json::qstr(it.key()), it.value().is_boolean() && it.value().get<bool>());
    }
    return flags;
}

Json inventoryJson(const QList<InventoryItem>& items) {
    Json out = Json::array();
    for (const InventoryItem& item : items)
        out.push_back(item.toJson());
    return out;
}

// False flags are written too, so a flag that was set to false is still listed after a save and
// load, not merely absent.
Json flagsJson(const OrderedMap<QString, bool>& flags) {
    Json out = Json::object();
    for (const auto& [k, v] : flags)
        out[k.toStdString()] = v;
    return out;
}
} // namespace

// The two values are read independently, and `current` is not limited to `max` here: 15 of 10 is
// kept as read.
Health Health::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    return Health{r.whole("current", 10), r.whole("max", 10)};
}

Json Health::toJson() const {
    Json j = Json::object();
    j["current"] = current;
    j["max"] = max;
    return j;
}

// Missing values give a meter of 0 of 0, unlike health, which starts at 10 of 10.
EnergyMeter EnergyMeter::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    return EnergyMeter{r.whole("current", 0), r.whole("max", 0)};
}

Json EnergyMeter::toJson() const {
    Json j = Json::object();
    j["current"] = current;
    j["max"] = max;
    return j;
}

Attributes Attributes::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    Attributes a;
    a.strength = r.whole("strength", 10);
    a.dexterity = r.whole("dexterity", 10);
    a.constitution = r.whole("constitution", 10);
    a.intelligence = r.whole("intelligence", 10);
    a.wisdom = r.whole("wisdom", 10);
    a.charisma = r.whole("charisma", 10);
    return a;
}

Json Attributes::toJson() const {
    Json j = Json::object();
    j["strength"] = strength;
    j["dexterity"] = dexterity;
    j["constitution"] = constitution;
    j["intelligence"] = intelligence;
    j["wisdom"] = wisdom;
    j["charisma"] = charisma;
    return j;
}

// The labels are the short aliases that getModifier also accepts, so a key from this map can be
// passed straight to it.
OrderedMap<QString, int> Attributes::toMap() const {
    return {{QStringLiteral("STR"), strength},     {QStringLiteral("DEX"), dexterity},
            {QStringLiteral("CON"), constitution}, {QStringLiteral("INT"), intelligence},
            {QStringLiteral("WIS"), wisdom},       {QStringLiteral("CHA"), charisma}};
}

int Attributes::getModifier(const QString& name) const {
    const QString n = name.toLower();
    // An unknown name leaves this at 10, which the formula below turns into a modifier of 0.
    int score = 10;
    if (n == QLatin1String("strength") || n == QLatin1String("str"))
        score = strength;
    else if (n == QLatin1String("dexterity") || n == QLatin1String("dex"))
        score = dexterity;
    else if (n == QLatin1String("constitution") || n == QLatin1String("con"))
        score = constitution;
    else if (n == QLatin1String("intelligence") || n == QLatin1String("int"))
        score = intelligence;
    else if (n == QLatin1String("wisdom") || n == QLatin1String("wis"))
        score = wisdom;
    else if (n == QLatin1String("charisma") || n == QLatin1String("cha"))
        score = charisma;
    // Floor matters for odd scores below 10: 7 gives -1.5 and so -2, where integer division would
    // give -1. A score of 15 gives 2.5 and so 2.
    return static_cast<int>(std::floor((static_cast<double>(score) - 10.0) / 2.0));
}

// The four named skills go through the reader with a default of 0; every other member of the
// object is considered for otherSkills. {"stealth": 2, "lockpicking": 3, "note": "x"} gives
// stealth 2 and one other skill, lockpicking 3, while the note is dropped.
Skills Skills::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    Skills s;
    s.sleightOfHand = r.whole("sleight_of_hand", 0);
    s.stealth = r.whole("stealth", 0);
    s.perception = r.whole("perception", 0);
    s.athletics = r.whole("athletics", 0);
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // The named skills must stay out of otherSkills: there they would be listed a second time,
        // and toJson, which writes the other skills last, would overwrite the fields' values.
        if (key == "sleight_of_hand" || key == "stealth" || key == "perception" || key == "athletics")
            continue;
        const Json& v = it.value();
        // This tests how the number is stored, not its value, so 3.0 is dropped as well.
        if (!v.is_number_integer())
            continue; // other members that are not whole numbers are dropped
        const QString qkey = json::qstr(key);
        s.otherSkills.insert(qkey, json::wholeValue(v, json::childPath(path, qkey)));
    }
    return s;
}

Json Skills::toJson() const {
    Json j = Json::object();
    j["sleight_of_hand"] = sleightOfHand;
    j["stealth"] = stealth;
    j["perception"] = perception;
    j["athletics"] = athletics;
    for (const auto& [key, rank] : otherSkills)
        j[key.toStdString()] = rank;
    return j;
}

// Only the named skills are hidden at 0; another skill with rank 0 is still listed. The keys are
// labels for display and not names for getBonus: "Sleight of Hand" does not match
// "sleight_of_hand" there.
OrderedMap<QString, int> Skills::toMap() const {
    OrderedMap<QString, int> m;
    if (sleightOfHand != 0)
        m.insert(QStringLiteral("Sleight of Hand"), sleightOfHand);
    if (stealth != 0)
        m.insert(QStringLiteral("Stealth"), stealth);
    if (perception != 0)
        m.insert(QStringLiteral("Perception"), perception);
    if (athletics != 0)
        m.insert(QStringLiteral("Athletics"), athletics);
    for (const auto& [key, rank] : otherSkills)
        m.insert(humanizeIdentifier(key), rank);
    return m;
}

// Expects names as they stand in the JSON. The four named skills match in any case, but other
// skills are looked up exactly as given, so "Lockpicking" does not find "lockpicking". An unknown
// skill gives 0.
int Skills::getBonus(const QString& name) const {
    const QString n = name.toLower();
    if (n == QLatin1String("sleight_of_hand"))
        return sleightOfHand;
    if (n == QLatin1String("stealth"))
        return stealth;
    if (n == QLatin1String("perception"))
        return perception;
    if (n == QLatin1String("athletics"))
        return athletics;
    return otherSkills.value(name, 0);
}

InventoryItem InventoryItem::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    InventoryItem item;
    item.id = r.string("id", QString());
    const QString name = r.string("name", QString());
    // "Unknown Item" is treated as a placeholder, the same as no name. The name is then made from
    // the id, or is "Quest Item" when the id is empty too.
    if (name.isEmpty() || name == QLatin1String("Unknown Item"))
        item.name = item.id.isEmpty() ? QStringLiteral("Quest Item") : humanizeIdentifier(item.id);
    else
        item.name = name;
    item.qty = r.whole("qty", 1);
    item.category = r.string("category", QStringLiteral("quest"));
    item.weight = r.number("weight", 1.0);
    item.value = r.whole("value", 0);
    item.description = r.string("description", QString());
    item.asset = r.string("asset", QString());
    return item;
}

Json InventoryItem::toJson() const {
    Json j = Json::object();
    j["id"] = json::str(id);
    j["name"] = json::str(name);
    j["qty"] = qty;
    j["description"] = json::str(description);
    j["asset"] = json::str(asset);
    return j;
}

// Members that are absent become 0 or empty. The inventory and flags follow the same rules as in
// the progress record around it.
ChapterStart ChapterStart::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    ChapterStart s;
    s.wealth = r.whole64("wealth", 0);
    s.currentHp = r.whole("current_hp", 0);
    s.currentEnergy = r.whole("current_energy", 0);
    s.inventory = readInventory(r);
    s.flags = readFlags(r);
    return s;
}

Json ChapterStart::toJson() const {
    Json j = Json::object();
    j["wealth"] = wealth;
    j["current_hp"] = currentHp;
    j["current_energy"] = currentEnergy;
    j["inventory"] = inventoryJson(inventory);
    j["flags"] = flagsJson(flags);
    return j;
}

// Without a seed the result is empty and "run_draws" is not even looked at, since a count of rolls
// means nothing without the seed they started from.
std::optional<DicePosition> DicePosition::read(const ObjectReader& r) {
    const Json* seed = r.get("run_seed");
    if (!seed)
        return std::nullopt;
    const char* const seedExpected = "a whole number from 0 to 18446744073709551615 written as text";
    if (!seed->is_string())
        json::fail(r.pathOf("run_seed"), seedExpected, *seed);
    const std::string& digits = seed->get_ref<const std::string&>();
    // Digits only: toULongLong alone would also take blanks and a sign.
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    bool ok = false;
    // `ok` stays false when the text is not all digits, and toULongLong also leaves it false on
    // overflow, so "-1", "" and "18446744073709551616" all reach the same failure below. Leading
    // zeros are accepted: "007" is 7.
    const qulonglong value = allDigits ? QByteArray::fromStdString(digits).toULongLong(&ok) : 0;
    if (!ok)
        json::fail(r.pathOf("run_seed"), seedExpected, *seed);
    return DicePosition{value, readDraws(r)};
}

std::uint64_t DicePosition::readDraws(const ObjectReader& r) {
    const qint64 draws = r.whole64("run_draws", 0);
    // The sign has to be checked before the cast, which would turn -1 into 18446744073709551615. A
    // missing value reads as 0, so the member exists whenever this branch is taken and can be
    // dereferenced.
    if (draws < 0)
        json::fail(r.pathOf("run_draws"), "a whole number from 0", *r.get("run_draws"));
    return static_cast<std::uint64_t>(draws);
}

// Adds its two keys to the caller's object instead of nesting them, which is why read takes the
// reader of the whole record.
void DicePosition::writeTo(Json& j) const {
    j["run_seed"] = std::to_string(seed);
    j["run_draws"] = draws;
}

// Members that are missing get defaults, but a completion mark, dice seed or draw count of the
// wrong kind fails the read instead of being replaced.
CampaignProgressRecord CampaignProgressRecord::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    CampaignProgressRecord p;
    p.currentChapter = r.string("current_chapter", QString());
    p.currentNodeId = r.string("current_node_id", QString());
    // Order and repeated ids are kept as saved.
    if (const Json* visited = r.array("visited_node_ids")) {
        for (const Json& v : *visited)
            p.visitedNodeIds.append(json::textForm(v));
    }
    p.wealth = r.whole64("wealth", 0);
    p.currentHp = r.whole("current_hp", 0);
    p.moves = r.whole("moves", 0);
    p.score = r.whole("score", 0);
    p.inventory = readInventory(r);
    p.flags = readFlags(r);
    if (const Json* completed = r.get("is_completed")) {
        if (!completed->is_boolean())
            json::fail(r.pathOf("is_completed"), "true or false", *completed);
        p.isCompleted = completed->get<bool>();
    } else {
        // Records saved without the key count as completed when the vault was escaped.
        const Json* flags = r.get("flags");
        // contains has to come before the const operator[], which must not be used with a missing
        // key. Only JSON true counts, as in readFlags. A record with an explicit "is_completed":
        // false stays uncompleted even if this flag is set.
        p.isCompleted = flags && flags->is_object() && flags->contains("escaped_vault") &&
                        (*flags)["escaped_vault"].is_boolean() && (*flags)["escaped_vault"].get<bool>();
    }
    p.lastPlayed = r.optionalString("last_played");
    if (const Json* start = r.object("chapter_start"))
        p.chapterStart = ChapterStart::fromJson(*start, r.pathOf("chapter_start"));
    p.dice = DicePosition::read(r);
    p.debug = r.boolean("debug", false);
    return p;
}

// The completion mark is written every time, so a record saved here no longer depends on the
// "escaped_vault" fallback when it is read again. Last played, chapter start, dice and debug
// appear only when set, and their absence reads back as the same unset state.
Json CampaignProgressRecord::toJson() const {
    Json j = Json::object();
    j["current_chapter"] = json::str(currentChapter);
    j["current_node_id"] = json::str(currentNodeId);
    Json visited = Json::array();
    for (const QString& id : visitedNodeIds)
        visited.push_back(json::str(id));
    j["visited_node_ids"] = std::move(visited);
    j["wealth"] = wealth;
    j["current_hp"] = currentHp;
    j["moves"] = moves;
    j["score"] = score;
    j["inventory"] = inventoryJson(inventory);
    j["flags"] = flagsJson(flags);
    j["is_completed"] = isCompleted;
    if (lastPlayed)
        j["last_played"] = json::str(*lastPlayed);
    if (chapterStart)
        j["chapter_start"] = chapterStart->toJson();
    if (dice)
        dice->writeTo(j);
    if (debug)
        j["debug"] = true;
    return j;
}

Protagonist Protagonist::fromJson(const Json& j, const QString& path) {
    ObjectReader r(j, path);
    Protagonist p;
    p.name = r.string("name", QStringLiteral("Adventurer"));
    p.characterClass = r.string("class", QStringLiteral("Hero"));
    p.gender = r.string("gender", QStringLiteral("Unknown"));
    p.level = r.whole("level", 1);
    p.baseArmorClass = r.whole("base_armor_class", 10);
    p.health = Health::fromJson(objectOrEmpty(r, "health"), r.pathOf("health"));
    p.energy = EnergyMeter::fromJson(objectOrEmpty(r, "energy"), r.pathOf("energy"));
    p.attributes = Attributes::fromJson(objectOrEmpty(r, "attributes"), r.pathOf("attributes"));
    p.skills = Skills::fromJson(objectOrEmpty(r, "skills"), r.pathOf("skills"));
    p.portraitAsset = r.string("portrait_asset", QStringLiteral("character.jpg"));
    // Keys are campaign slugs or ids, as progressFor looks them up. A failure in one record is not
    // caught here, so it ends the reading of the whole character.
    if (const Json* progress = r.object("campaign_progress")) {
        const QString base = r.pathOf("campaign_progress");
        for (auto it = progress->begin(); it != progress->end(); ++it) {
            const QString key = json::qstr(it.key());
            p.campaignProgress.insert(key, CampaignProgressRecord::fromJson(it.value(), json::childPath(base, key)));
        }
    }
    p.id = r.string("id", QString());
    return p;
}

// Accepts both a wrapped and a bare character. {"protagonist": {"level": 3}} reads the inner
// object, with "protagonist" as the start of its error paths; {"protagonist": null, "level": 3}
// reads the outer one. A value that is not an object goes on to fromJson as it is.
Protagonist Protagonist::fromStoredJson(const Json& j) {
    if (j.is_object()) {
        auto it = j.find("protagonist");
        if (it != j.end() && !it->is_null())
            return fromJson(*it, QStringLiteral("protagonist"));
    }
    return fromJson(j);
}

Json Protagonist::toJson() const {
    Json j = Json::object();
    j["name"] = json::str(name);
    j["class"] = json::str(characterClass);
    j["gender"] = json::str(gender);
    j["level"] = level;
    j["base_armor_class"] = baseArmorClass;
    j["health"] = health.toJson();
    j["energy"] = energy.toJson();
    j["attributes"] = attributes.toJson();
    j["skills"] = skills.toJson();
    j["portrait_asset"] = json::str(portraitAsset);
    Json progress = Json::object();
    for (const auto& [key, record] : campaignProgress)
        progress[key.toStdString()] = record.toJson();
    j["campaign_progress"] = std::move(progress);
    if (!id.isEmpty())
        j["id"] = json::str(id);
    return j;
}

// An argument left out keeps the present value, while an empty portrait text does replace it. The
// id is copied as well, so the result is still the same character and not a new one.
Protagonist Protagonist::copyWith(std::optional<Health> newHealth, std::optional<EnergyMeter> newEnergy,
                                  std::optional<QString> newPortraitAsset,
                                  std::optional<OrderedMap<QString, CampaignProgressRecord>> newProgress) const {
    Protagonist p = *this;
    if (newHealth)
        p.health = *newHealth;
    if (newEnergy)
        p.energy = *newEnergy;
    if (newPortraitAsset)
        p.portraitAsset = *newPortraitAsset;
    // The given map replaces the old one entirely; progress in campaigns that it does not contain
    // is gone from the copy.
    if (newProgress)
        p.campaignProgress = std::move(*newProgress);
    return p;
}

// Only a bare file name is placed in the bundle's character folder: "hero.png" becomes
// "assets/characters/hero.png", while "portraits/hero.png" is returned unchanged. An empty
// reference gives the default portrait. Whether the image exists is not checked.
QString Protagonist::effectivePortraitPath() const {
    const QString& p = portraitAsset;
    if (p.isEmpty())
        return QStringLiteral("assets/characters/character.jpg");
    if (p.startsWith(QLatin1String("assets/")) || p.startsWith(QLatin1String("http://")) ||
        p.startsWith(QLatin1String("https://")) || p.startsWith(QLatin1Char('/')))
        return p;
    // Needed for Windows paths with backslashes: "C:\pics\hero.png" has no forward slash, so it
    // would otherwise be taken for a bare file name.
    if (p.contains(QLatin1String(":/")) || p.contains(QLatin1String(":\\")))
        return p;
    if (p.contains(QLatin1Char('/')))
        return p;
    return QStringLiteral("assets/characters/") + p;
}

// The slug wins when records exist under both keys. The result is null when neither has one;
// otherwise it points to the record held by this character, so do not keep it across changes to
// campaignProgress or beyond the character's life.
const CampaignProgressRecord* Protagonist::progressFor(const QString& slug, const QString& id) const {
    if (const CampaignProgressRecord* r = campaignProgress.find(slug))
        return r;
    return campaignProgress.find(id);
}

} // namespace talevar
