#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;

namespace talevar {

class AppContext;
class JournalListModel;

// The "Journal" sheet: the run so far as scrollback in the story's style, opened at the latest
// entry, with chapter headings and the choices marked. Ctrl+F searches the passages (Enter for
// the next, older match). "Return to this point" takes the run back to the selected entry after
// a confirmation; "Save transcript…" writes the whole journal.
class JournalView : public QWidget {
    Q_OBJECT
public:
    explicit JournalView(AppContext& ctx, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    JournalListModel* model() const { return m_model; }
    QLineEdit* searchField() const { return m_search; }
    QPushButton* returnButton() const { return m_return; }

    // Selects the next match of the search text, older than the selected entry (wrapping to
    // the latest); false when no passage holds it.
    bool findNext();
    // Writes the transcript in the format the file's extension names; false after logging.
    bool saveTranscriptTo(const QString& path);
    // Asks to return to the selected entry; the confirmation says how many steps go back.
    void askToReturn();

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateReturnButton();
    void loadEarlierKeepingPosition();

    AppContext& m_ctx;
    JournalListModel* m_model = nullptr;
    QListView* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_searchStatus = nullptr;
    QPushButton* m_return = nullptr;
    QPushButton* m_save = nullptr;
};

// Writes the running run's transcript in the format the file's extension names; false after
// logging when it cannot be written.
bool writeRunTranscript(AppContext& ctx, const QString& path);
// Saves the running run's transcript through a file dialog opened over `context`.
void saveRunTranscript(AppContext& ctx, QWidget* context);

} // namespace talevar
