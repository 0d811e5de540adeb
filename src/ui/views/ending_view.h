#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace talevar {

class AppContext;

// The ending page of a completed run: the campaign's and the chapter's titles, score and
// moves, the milestones reached (secrets counted, and named only once found), checks passed
// and failed, deaths and time played, with "Save transcript…" and "Back to library".
class EndingView : public QWidget {
    Q_OBJECT
public:
    explicit EndingView(AppContext& ctx, QWidget* parent = nullptr);

    // The page's figures as one text per line, in reading order (for assistive tools and tests).
    QStringList lines() const { return m_lines; }
    QPushButton* libraryButton() const { return m_library; }
    QPushButton* transcriptButton() const { return m_transcript; }
    QSize sizeHint() const override;

private:
    AppContext& m_ctx;
    QStringList m_lines;
    QPushButton* m_library = nullptr;
    QPushButton* m_transcript = nullptr;
};

} // namespace talevar
