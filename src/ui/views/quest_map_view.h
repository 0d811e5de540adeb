#pragma once

#include <QWidget>

class QVBoxLayout;

namespace talevar {

class AppContext;

// The "Story" sheet: the campaign's twelve-chapter bar, the share of the chapter's required
// milestones done, and a card per milestone or held flag (quest_progress.h computes them).
// Read-only; rebuilt on every change of the session.
class QuestMapView : public QWidget {
    Q_OBJECT
public:
    explicit QuestMapView(AppContext& ctx, QWidget* parent = nullptr);
    // As tall as all of its cards at a width; the sheet caps that and the list scrolls beyond.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    void rebuild();

    AppContext& m_ctx;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace talevar
