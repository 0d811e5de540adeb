#pragma once

#include "core/json/json_reader.h"
#include "core/util/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace talevar {

// Hit points; `current` is changed in place by the rules engine during a run.
struct Health {
    int current = 10;
    int max = 10;

    static Health fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    Health copyWith(std::optional<int> newCurrent = std::nullopt) const {
        return Health{newCurrent.value_or(current), max};
    }
    bool operator==(const Health&) const = default;
};

struct EnergyMeter {
    int current = 0;
    int max = 0;

    static EnergyMeter fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    EnergyMeter copyWith() const { return *this; }
    bool operator==(const EnergyMeter&) const = default;
};

struct Attributes {
    int strength = 10;
    int dexterity = 10;
    int constitution = 10;
    int intelligence = 10;
    int wisdom = 10;
    int charisma = 10;

    static Attributes fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    // STR, DEX, CON, INT, WIS, CHA -> score.
    OrderedMap<QString, int> toMap() const;
    // floor((score - 10) / 2) for a full name or three-letter alias (any case); 0 otherwise.
    int getModifier(const QString& name) const;
    bool operator==(const Attributes&) const = default;
};

struct Skills {
    int sleightOfHand = 0;
    int stealth = 0;
    int perception = 0;
    int athletics = 0;
    OrderedMap<QString, int> otherSkills;

    static Skills fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    // Display labels -> rank: the four named skills when non-zero, then every other skill.
    OrderedMap<QString, int> toMap() const;
    int getBonus(const QString& name) const;
    bool operator==(const Skills&) const = default;
};

struct InventoryItem {
    QString id;
    QString name;
    QString category = QStringLiteral("quest");
    double weight = 1.0;
    int value = 0;
    int qty = 1;
    QString description;
    QString asset;

    static InventoryItem fromJson(const Json& json, const QString& path = {});
    // Writes id, name, qty, description, asset only.
    Json toJson() const;
    bool operator==(const InventoryItem&) const = default;
};

// The player values a chapter run began with, kept with the progress so that a restart after the
// application was closed and reopened returns to the chapter's start, not to the latest save.
struct ChapterStart {
    qint64 wealth = 0;
    int currentHp = 0;
    int currentEnergy = 0;
    QList<InventoryItem> inventory;
    OrderedMap<QString, bool> flags;

    static ChapterStart fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    bool operator==(const ChapterStart&) const = default;
};

// Where a run's dice stand: the seed its generator began with and how many rolls it has made
// (see seededRandomSource). Written as "run_seed", a decimal text because JSON readers that hold
// numbers as doubles would round a 64-bit seed, and "run_draws", a whole number.
struct DicePosition {
    std::uint64_t seed = 0;
    std::uint64_t draws = 0;

    // Nothing without "run_seed"; a missing "run_draws" is 0. A seed that is not a decimal text
    // of a 64-bit number, or draws that are not a whole number from 0, are FormatErrors.
    static std::optional<DicePosition> read(const json::ObjectReader& object);
    // "run_draws" alone: a whole number from 0, 0 when missing.
    static std::uint64_t readDraws(const json::ObjectReader& object);
    void writeTo(Json& object) const;
    bool operator==(const DicePosition&) const = default;
};

struct CampaignProgressRecord {
    QString currentChapter;
    QString currentNodeId;
    QStringList visitedNodeIds;
    qint64 wealth = 0;
    int currentHp = 0;
    int moves = 0;
    int score = 0;
    QList<InventoryItem> inventory;
    OrderedMap<QString, bool> flags;
    bool isCompleted = false;
    std::optional<QString> lastPlayed;
    // Absent in records written before it was kept; the controller then starts from the resumed state.
    std::optional<ChapterStart> chapterStart;
    // Absent in records written before it was kept; the run then begins with a fresh seed.
    std::optional<DicePosition> dice;
    // The run was changed through the debug panel ("debug": true, written only when set).
    bool debug = false;

    static CampaignProgressRecord fromJson(const Json& json, const QString& path = {});
    Json toJson() const;
    bool operator==(const CampaignProgressRecord&) const = default;
};

// A playable character with its saved progress in every campaign it has played.
struct Protagonist {
    QString name = QStringLiteral("Adventurer");
    QString characterClass = QStringLiteral("Hero");
    QString gender = QStringLiteral("Unknown");
    int level = 1;
    int baseArmorClass = 10;
    Health health;
    EnergyMeter energy;
    Attributes attributes;
    Skills skills;
    QString portraitAsset = QStringLiteral("character.jpg");
    OrderedMap<QString, CampaignProgressRecord> campaignProgress;
    // Stable identity ("id", written last and only when set): a UUID given when the character is
    // first saved. Empty for a record that has none yet, whose name stays its identity.
    QString id;

    static Protagonist fromJson(const Json& json, const QString& path = {});
    // A stored character file: the `protagonist` member when present and not null, else the whole value.
    static Protagonist fromStoredJson(const Json& json);
    Json toJson() const;

    Protagonist copyWith(std::optional<Health> newHealth = std::nullopt,
                         std::optional<EnergyMeter> newEnergy = std::nullopt,
                         std::optional<QString> newPortraitAsset = std::nullopt,
                         std::optional<OrderedMap<QString, CampaignProgressRecord>> newProgress = std::nullopt) const;

    // Portrait reference to display (bundle, file or web), see portrait rules.
    QString effectivePortraitPath() const;
    // Progress under the campaign's slug, else under its id.
    const CampaignProgressRecord* progressFor(const QString& slug, const QString& id) const;
    // Name lower-cased and trimmed: identity of a character in every list.
    QString mergeKey() const { return name.toLower().trimmed(); }

    bool operator==(const Protagonist&) const = default;
};

} // namespace talevar
