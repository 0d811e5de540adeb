/*
 * Shows the journal as a searchable list, lets the reader take the run back to the selected entry,
 * and writes the run out as a transcript. The list draws from a JournalListModel window that grows
 * backwards when the reader scrolls to the top or a search hit lies before it. The current index
 * drives the rest: it decides whether the return button is enabled, where the next search starts
 * and which entry a return goes to. Sequences, not rows, are handed to the controller, since rows
 * shift whenever earlier entries are loaded. Both the view and the transcript wait for pending
 * saves before reading.
 */
#include "ui/views/journal_view.h"

#include "core/journal/transcript.h"
#include "core/services/atomic_file.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "core/util/log.h"
#include "ui/kit/confirm_dialog.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/modal_sheet.h"
#include "ui/kit/theme.h"
#include "ui/views/journal_model.h"
#include "ui/widgets/text_label.h"

#include <QAbstractTextDocumentLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

namespace talevar {

namespace {

// Paints an entry as rich text across the list's width; the selected entry gets a gold edge.
class JournalEntryDelegate : public QStyledItemDelegate {
public:
    explicit JournalEntryDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    // The document is laid out anew for each call, with the same font and width as in sizeHint.
    // The two must agree, or the text would be cut off or leave a gap in its row.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QTextDocument doc;
        layOut(doc, index);
        // The translation below moves the painter's origin to this row; restoring it keeps the
        // offset from reaching the rows painted next.
        painter->save();
        if (option.state & QStyle::State_Selected) {
            painter->fillRect(option.rect, theme::color(ColorRole::SurfaceHigh));
            painter->fillRect(QRect(option.rect.topLeft(), QSize(3, option.rect.height())), theme::color(ColorRole::Accent));
        }
        painter->translate(option.rect.topLeft() + QPoint(theme::spacingLarge, theme::spacing));
        doc.drawContents(painter);
        painter->restore();
    }

    // The height follows from wrapping the text at textWidth(), so it changes with the viewport's
    // width and the reader's text scale.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        QTextDocument doc;
        layOut(doc, index);
        return QSize(textWidth() + 2 * theme::spacingLarge, int(doc.size().height()) + 2 * theme::spacing);
    }

private:
    // The floor of 200 keeps the wrap width usable while the viewport is still tiny, when
    // subtracting the margins could even give a negative number.
    int textWidth() const { return std::max(200, m_view->viewport()->width() - 2 * theme::spacingLarge); }
    void layOut(QTextDocument& doc, const QModelIndex& index) const {
        // The cast holds only while the list shows a JournalListModel directly. With a proxy model
        // in between, index.model() would be the proxy and this would be undefined behaviour.
        const auto* model = static_cast<const JournalListModel*>(index.model());
        // Passages grow and shrink with the reader's text size.
        doc.setDefaultFont(
            theme::storyFont((theme::fontSizeBody + 1) * theme::ThemeManager::instance().readerTextScale()));
        doc.setHtml(journalEntryHtml(model->entryAt(index.row()),
                                     index.data(JournalListModel::ChapterHeadingRole).toString()));
        // Set last, so the document's height read in sizeHint is that of the wrapped text.
        doc.setTextWidth(textWidth());
    }

    QListView* m_view;
};

} // namespace

JournalView::JournalView(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("journalView"));
    GameController& controller = m_ctx.gameControllerProvider();
    // The journal holds every step once the writes under way have landed.
    controller.waitForSaves();
    m_model = new JournalListModel(controller.journal(), controller.journalKey(), this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, theme::spacing, 0, theme::spacingLarge);
    column->setSpacing(theme::spacing);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(theme::spacingHuge, 0, theme::spacingHuge, 0);
    header->setSpacing(theme::spacingLarge - 4);
    header->addWidget(materialIconLabel(QStringLiteral("history"), ColorRole::Accent, 28, this));
    QFont titleFont = theme::uiFont(theme::fontSizeTitle, QFont::Bold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    QLabel* title = makeTextLabel(QStringLiteral("Journal"), titleFont, ColorRole::Accent, this);
    title->setObjectName(QStringLiteral("journalTitle"));
    header->addWidget(title, 1);
    column->addLayout(header);

    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(theme::spacingHuge, 0, theme::spacingHuge, 0);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("journalSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search the passages (Ctrl+F)"));
    m_search->setAccessibleName(QStringLiteral("Search the journal"));
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(m_search, 1);
    m_searchStatus = makeTextLabel(QString(), theme::uiFont(theme::fontSizeSmall), ColorRole::TextMuted, this);
    m_searchStatus->setObjectName(QStringLiteral("journalSearchStatus"));
    searchRow->addWidget(m_searchStatus);
    column->addLayout(searchRow);
    connect(m_search, &QLineEdit::returnPressed, this, [this] { findNext(); });
    auto* find = new QShortcut(QKeySequence::Find, this);
    // The shortcut fires only while the focus is in this view or one of its children, so the key
    // stays free for the rest of the window.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    find->setWhatsThis(QStringLiteral("Search the passages; Enter finds the next, older one"));
    connect(find, &QShortcut::activated, this, [this] {
        m_search->setFocus(Qt::ShortcutFocusReason);
        // With the old text selected, typing replaces it and Enter repeats it.
        m_search->selectAll();
    });

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("journalList"));
    m_list->setAccessibleName(QStringLiteral("Journal entries"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new JournalEntryDelegate(m_list));
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setObjectName(QStringLiteral("journalList"));
    column->addWidget(m_list, 1);
    // This has to follow setModel, which gives the list a new selection model; a connection made
    // earlier would be to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, &JournalView::updateReturnButton);
    // Reaching the top reads the page before it.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The load is put off to the event loop so that rows are not inserted while the scroll bar
        // is still reporting its change. hasEarlier stops the requests once sequence 0 is in the
        // window.
        if (value == m_list->verticalScrollBar()->minimum() && m_model->hasEarlier())
            QTimer::singleShot(0, this, &JournalView::loadEarlierKeepingPosition);
    });

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(theme::spacingHuge, 0, theme::spacingHuge, 0);
    footer->setSpacing(theme::spacing);
    m_save = new QPushButton(QStringLiteral("Save transcript\u2026"), this);
    m_save->setObjectName(QStringLiteral("journalSaveTranscript"));
    theme::setButtonVariant(m_save, theme::ButtonVariant::Outline);
    connect(m_save, &QPushButton::clicked, this, [this] { saveRunTranscript(m_ctx, this); });
    footer->addWidget(m_save);
    footer->addStretch();
    m_return = new QPushButton(QStringLiteral("Return to this point"), this);
    m_return->setObjectName(QStringLiteral("journalReturn"));
    theme::setButtonVariant(m_return, theme::ButtonVariant::Primary);
    connect(m_return, &QPushButton::clicked, this, &JournalView::askToReturn);
    footer->addWidget(m_return);
    column->addLayout(footer);

    // The latest entry starts out as the current one, so a first search runs backwards from the
    // end of the run.
    if (m_model->rowCount() > 0)
        m_list->setCurrentIndex(m_model->index(m_model->rowCount() - 1));
    // An empty journal never gets a current entry and so sends no currentChanged; this call sets
    // the button's state in that case too.
    updateReturnButton();
}

QSize JournalView::sizeHint() const {
    return {theme::sheetMaxWidth, 640};
}

void JournalView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // At the latest entry, once the list knows its width.
    QTimer::singleShot(0, this, [this] {
        if (m_model->rowCount() > 0)
            m_list->scrollTo(m_model->index(m_model->rowCount() - 1), QAbstractItemView::PositionAtBottom);
    });
}

void JournalView::loadEarlierKeepingPosition() {
    // The index is a plain one and keeps its old row number after the insertion, which is why the
    // number of added rows is added below. If row 3 was at the top and 100 entries arrive, row 103
    // is scrolled back to the top, and the reader sees the same entry.
    const QModelIndex top = m_list->indexAt(QPoint(1, 1));
    const int added = m_model->loadEarlier();
    if (added > 0 && top.isValid())
        m_list->scrollTo(m_model->index(top.row() + added), QAbstractItemView::PositionAtTop);
}

void JournalView::updateReturnButton() {
    const QModelIndex current = m_list->currentIndex();
    const GameController& controller = m_ctx.gameControllerProvider();
    // This text stands when nothing is selected. Otherwise the controller's answer replaces it,
    // and an empty answer means the return is allowed.
    QString reason = QStringLiteral("Select an earlier entry to return to.");
    if (current.isValid())
        reason = controller.returnBlockedReason(current.data(JournalListModel::SequenceRole).toLongLong());
    m_return->setEnabled(reason.isEmpty());
    m_return->setToolTip(reason.isEmpty() ? QStringLiteral("Take the run back to this entry") : reason);
}

// Moves from the current entry to the next older hit and wraps round to the latest. With hits 90,
// 40 and 12 and entry 40 current, it goes to 12 and shows "3 of 3"; the next call finds nothing
// older, wraps to 90 and shows "1 of 3". Returns false when there is no hit or the entry cannot be
// loaded.
bool JournalView::findNext() {
    const QString text = m_search->text().trimmed();
    const GameController& controller = m_ctx.gameControllerProvider();
    const QList<qint64> hits = controller.journal() ? controller.journal()->findPassages(controller.journalKey(), text)
                                                    : QList<qint64>();
    // An empty search field clears the status rather than reporting a failed search.
    if (hits.isEmpty()) {
        m_searchStatus->setText(text.isEmpty() ? QString() : QStringLiteral("Not found"));
        return false;
    }
    const QModelIndex current = m_list->currentIndex();
    // With nothing selected, every hit counts as older, so the search begins at the latest one.
    const qint64 from = current.isValid() ? current.data(JournalListModel::SequenceRole).toLongLong() : LLONG_MAX;
    qint64 target = hits.first(); // the latest: where a search wraps to
    for (const qint64 hit : hits) {
        // The comparison is strict, so the current entry is passed over even if it matches. Taking
        // the first smaller hit relies on the list running from latest to oldest.
        if (hit < from) {
            target = hit;
            break;
        }
    }
    // rowOf may prepend pages to reach the target, so the row is valid only from here on, and the
    // index is built from it afterwards.
    const int row = m_model->rowOf(target);
    if (row < 0)
        return false;
    m_list->setCurrentIndex(m_model->index(row));
    m_list->scrollTo(m_model->index(row), QAbstractItemView::PositionAtCenter);
    m_searchStatus->setText(QStringLiteral("%1 of %2").arg(hits.indexOf(target) + 1).arg(hits.size()));
    return true;
}

void JournalView::askToReturn() {
    const QModelIndex current = m_list->currentIndex();
    GameController& controller = m_ctx.gameControllerProvider();
    if (!current.isValid())
        return;
    const qint64 sequence = current.data(JournalListModel::SequenceRole).toLongLong();
    // Asked again here because the button's state dates from the last selection change, and the
    // run may have moved on since.
    if (!controller.returnBlockedReason(sequence).isEmpty())
        return;
    // Sequences count from 0, so the last entry is journalLength() - 1. With 50 entries and
    // sequence 46 selected, entries 47 to 49 go, which makes 3 steps.
    const qint64 steps = controller.journalLength() - 1 - sequence;
    auto* confirm = new ConfirmDialog(
        this, QStringLiteral("Return to this point?"),
        steps == 1 ? QStringLiteral("1 step will be taken back. It leaves the journal.")
                   : QStringLiteral("%1 steps will be taken back. They leave the journal.").arg(steps),
        QStringLiteral("Stay"), QStringLiteral("Return"));
    confirm->setObjectName(QStringLiteral("journalReturnConfirm"));
    // The sequence is captured by value, so the return goes to the entry the question was asked
    // about, even if the selection or the rows change while the dialog is open.
    connect(confirm, &ConfirmDialog::confirmed, this, [this, sequence] {
        // If the controller refuses, the sheet stays open with the journal in view. After a return
        // the sheet is dismissed, if the view sits in one.
        if (!m_ctx.gameControllerProvider().returnTo(sequence))
            return;
        if (ModalSheet* sheet = ModalSheet::of(this))
            sheet->dismiss();
    });
}

bool JournalView::saveTranscriptTo(const QString& path) {
    return writeRunTranscript(m_ctx, path);
}

bool writeRunTranscript(AppContext& ctx, const QString& path) {
    GameController& controller = ctx.gameControllerProvider();
    // Waiting first lets the steps still being written reach the journal before its entries are
    // read.
    controller.waitForSaves();
    const GameState& state = controller.state();
    if (!controller.journal())
        return false;
    // The entries come from the journal itself, not from the list's window, so pages the reader
    // never scrolled to are not left out. A missing campaign or player gives an empty title or
    // name, and the path decides the format.
    const QString text =
        transcriptText(state.activeCampaign ? state.activeCampaign->title : QString(),
                       state.playerState ? state.playerState->protagonist.name : QString(),
                       controller.journal()->entries(controller.journalKey()), transcriptFormatForFile(path));
    QString error;
    // A failed write is logged with its reason and reported to the caller as false.
    if (!writeFileAtomically(path, text.toUtf8(), &error)) {
        logLine(QStringLiteral("[Journal] Cannot save the transcript to %1: %2").arg(path, error));
        return false;
    }
    return true;
}

void saveRunTranscript(AppContext& ctx, QWidget* context) {
    const QString path = QFileDialog::getSaveFileName(
        context, QStringLiteral("Save transcript"), QStringLiteral("transcript.md"),
        QStringLiteral("Markdown (*.md);;Plain text (*.txt);;Web page (*.html)"));
    // The path is empty when the reader cancels the file dialog, and then nothing is written.
    if (!path.isEmpty())
        writeRunTranscript(ctx, path);
}

} // namespace talevar
