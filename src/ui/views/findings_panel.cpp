/*
 * Lists the findings of the campaign folder being played, with a summary line above them. Both the
 * live reload's findingsChanged and the controller's stateChanged lead to sync, which rebuilds the
 * list and the summary from scratch. The error count is kept in m_errors between calls, so that
 * sync can tell a change and hasErrors can answer without going through the rows.
 */
#include "ui/views/findings_panel.h"

#include "core/check/content_checker.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "core/state/live_reload.h"

#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace talevar {

FindingsPanel::FindingsPanel(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("findingsPanel"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 8);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("findingsSummary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("findingsList"));
    m_list->setColumnCount(4);
    m_list->setHeaderLabels({QStringLiteral("Kind"), QStringLiteral("File"), QStringLiteral("Path"),
                             QStringLiteral("Message")});
    // The rows have no children, so no space is kept for expand arrows.
    m_list->setRootIsDecorated(false);
    m_list->setWordWrap(true);
    m_list->header()->setStretchLastSection(true);
    // Kind, file and path are short and must be read whole; the message takes the rest.
    for (const int column : {0, 1, 2})
        m_list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);
    connect(&m_ctx.liveReload(), &LiveReload::findingsChanged, this, &FindingsPanel::sync);
    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &FindingsPanel::sync);
    // Fills the panel at once. The signal this may emit comes before anyone can be connected to
    // the new panel, so its creator has to ask hasErrors instead.
    sync();
}

int FindingsPanel::rowCount() const {
    return m_list->topLevelItemCount();
}

void FindingsPanel::sync() {
    const LiveReload& live = m_ctx.liveReload();
    const std::optional<QString> folder = live.runningFolder();
    // A copy, because it is sorted below.
    Findings findings = live.runningFindings();
    // Errors move to the front; the stable sort keeps the given order among the errors and among
    // the warnings.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return a.isError && !b.isError; });
    const int errors = static_cast<int>(errorCount(findings));
    m_list->clear();
    for (const Finding& f : findings) {
        // Paths are shown from inside the campaign folder: the folder itself is in the summary.
        QString file = f.file;
        // The slash is part of the match, so that the folder "/a/camp" does not cut the path
        // "/a/camp2/x". For "/a/camp/x" the first 8 characters go, which leaves "x". Files outside
        // the folder keep their full path.
        if (folder && file.startsWith(*folder + QLatin1Char('/')))
            file = file.mid(folder->size() + 1);
        auto* row = new QTreeWidgetItem(
            {f.isError ? QStringLiteral("error") : QStringLiteral("warning"), file, f.where, f.what});
        // Column 3 is the message, which may be too long to read in its cell.
        row->setToolTip(3, f.what);
        m_list->addTopLevelItem(row);
    }
    // The last branch is reached with no errors, so there the size of the list is the number of
    // warnings.
    if (!folder)
        m_summary->setText(QStringLiteral("No campaign folder is being played."));
    else if (errors > 0)
        m_summary->setText(QStringLiteral("%1: %2 %3. The last good version of the chapter keeps playing "
                                          "until the files are fixed.")
                               .arg(*folder)
                               .arg(errors)
                               .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errors")));
    else
        m_summary->setText(QStringLiteral("%1: no errors; %2 %3.")
                               .arg(*folder)
                               .arg(findings.size())
                               .arg(findings.size() == 1 ? QStringLiteral("warning") : QStringLiteral("warnings")));
    // Emitted when the error count changes, and also on each refresh while errors remain, so two
    // errors replaced by two others are still announced. A change in warnings alone emits nothing.
    // m_errors is stored first, so a slot that asks hasErrors gets the new answer.
    const bool changed = errors != m_errors;
    m_errors = errors;
    if (changed || errors > 0)
        emit updated(errors);
}

} // namespace talevar
