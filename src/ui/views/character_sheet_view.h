#pragma once

#include "core/models/game_models.h"

#include "ui/kit/palette.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace talevar {

class AppContext;

// Share of hit points left, clamped to 0..1; a maximum of 0 or less counts as full.
double hitPointFraction(int current, int max);
// Green from 0.3 of the maximum upwards, red below.
ColorRole hitPointRole(double fraction);
// The same in the active palette.
QColor hitPointColor(double fraction);
// "+2", "+0", "-1".
QString modifierText(int modifier);
// "+3"; a negative rank shows as "+0".
QString skillBadgeText(int rank);
// "1.0 lbs", "2.5 lbs": at least one decimal digit.
QString weightText(double weight);

// What one inventory row shows, each value from the first source that has it: the item
// catalogue of the sheet's campaign (else of the game's active campaign), then the item.
struct InventoryRow {
    QString name;
    QString description;
    double weight = 0.0;
    QString picture; // an image reference placed in the catalogue's campaign
    int quantity = 1;
};
InventoryRow resolveInventoryRow(const InventoryItem& item, const std::optional<CampaignManifest>& sheetCampaign,
                                 const GameState& state);

// The character the sheet shows: the given one, else the live player's, else nothing.
std::optional<Protagonist> sheetProtagonist(const std::optional<Protagonist>& given, const GameState& state);
// The inventory shown: with a campaign, the character's saved record for it (slug, else id);
// without, the live player's.
QList<InventoryItem> sheetInventory(const Protagonist& shown, const std::optional<CampaignManifest>& campaign,
                                    const GameState& state);

// One entry of a character's progress map.
struct RunEntry {
    QString key;
    CampaignProgressRecord record;
};
struct RunLists {
    QList<RunEntry> inProgress;
    QList<RunEntry> completed;
};
// The progress records in map order, split by their completed value alone.
RunLists splitRuns(const Protagonist& protagonist);
// "THE SUNKEN VAULT" from the key the_sunken_vault.
QString runTitle(const QString& key);
// "Chapter: chapter 01 • Moves: 4".
QString runProgressText(const CampaignProgressRecord& record);
// "<coin> 40".
QString runWealthText(const CampaignProgressRecord& record);
// "Conquered • Score: 150 • <coin> 40".
QString completedRunText(const CampaignProgressRecord& record);

// Where continuing a run starts: findCampaign by the run's key, then findChapter by its
// current chapter (which falls back to the first chapter). Nothing without any campaign;
// no chapter for a campaign that lists none.
struct ContinueTarget {
    CampaignManifest campaign;
    std::optional<ChapterManifest> chapter;
};
std::optional<ContinueTarget> continueTarget(const QList<CampaignManifest>& campaigns, const RunEntry& run);

// One character in full, always shown in a modal sheet: portrait with name, level and
// class, hit points, attributes and skills; inventory; runs in progress, which continue
// with a tap; the completion log. Opened by the character selection (character, campaign
// and onSelect, which adds the "Embark"/"Select" button), the library (character only) and
// the game shell (nothing: it shows the live player). Rebuilds whenever the game state changes.
class CharacterSheetView : public QWidget {
    Q_OBJECT
public:
    CharacterSheetView(AppContext& ctx, std::optional<Protagonist> protagonist,
                       std::optional<CampaignManifest> campaign,
                       std::function<void(const Protagonist&)> onSelect, QWidget* parent = nullptr);
    ~CharacterSheetView() override;

    // Continues a run of the shown character: starts it once the campaign list is loaded,
    // then closes the sheet and pops to the library's first page.
    void continueRun(const RunEntry& run);
    // "Edit" and "Delete…" of a sheet opened from the selection: stock characters are refused
    // with a message; a change closes the sheet and reloads the character lists.
    void editShown();
    void deleteShown();

    // As tall as the content at the width the sheet gives it (the picture block is square),
    // so a narrow sheet leaves no blank band under the lists.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void fitPictureBlock();
    void closeAfterChange();

    QWidget* buildPictureBlock(const Protagonist& protagonist);
    QWidget* buildLists(const Protagonist& protagonist);
    QWidget* buildItemRow(const InventoryRow& row);
    QWidget* buildRunCard(const RunEntry& run);
    QWidget* buildCompletedCard(const RunEntry& run);
    QWidget* _buildSectionHeader(const QString& text);
    QWidget* _buildCompactStat(const QString& label, int score, int modifier);
    QWidget* _buildSkillBadge(const QString& label, int rank);

    AppContext& m_ctx;
    std::optional<Protagonist> m_protagonist;
    std::optional<CampaignManifest> m_campaign;
    std::function<void(const Protagonist&)> m_onSelect;
    std::optional<Protagonist> m_shown;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_pictureBlock = nullptr;
    QWidget* m_lists = nullptr;
};

} // namespace talevar
