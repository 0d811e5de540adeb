#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;

namespace talevar {

class AppContext;

// check's findings for the development campaign being played (file, path and message, errors
// first), kept up to date as the author edits its files. Says whether the last good chapter
// is what plays while the files have errors.
class FindingsPanel : public QWidget {
    Q_OBJECT
public:
    explicit FindingsPanel(AppContext& ctx, QWidget* parent = nullptr);

    // Rows shown now.
    int rowCount() const;
    // The running campaign's files have errors: the panel wants to be seen.
    bool hasErrors() const { return m_errors > 0; }

signals:
    // The findings changed; `errors` is how many of them are errors.
    void updated(int errors);

private:
    void sync();

    AppContext& m_ctx;
    QLabel* m_summary = nullptr;
    QTreeWidget* m_list = nullptr;
    int m_errors = 0;
};

} // namespace talevar
