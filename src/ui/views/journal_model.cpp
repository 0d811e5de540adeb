/*
 * Serves a run's journal to a list view from a window of consecutive entries, and renders single
 * entries as HTML. The constructor reads the newest page, and loadEarlier and rowOf extend the
 * window backwards only. A row is the entry's sequence minus the first held sequence, so
 * prepending a page shifts the rows while sequences keep their meaning. Callers that remember an
 * entry across a load should therefore keep its sequence.
 */
#include "ui/views/journal_model.h"

#include "core/journal/transcript.h"
#include "ui/kit/theme.h"

namespace talevar {

JournalListModel::JournalListModel(std::shared_ptr<RunJournal> journal, JournalKey key, QObject* parent)
    : QAbstractListModel(parent), m_journal(std::move(journal)), m_key(std::move(key)) {
    // Without a journal the window stays empty, so hasEarlier is false and loadEarlier returns
    // before it would use the null pointer.
    if (!m_journal)
        return;
    // With 250 entries the window starts at 150 and holds 150 to 249; with 40 the start is clamped
    // to 0.
    const qint64 count = m_journal->count(m_key);
    m_entries = m_journal->entries(m_key, std::max<qint64>(0, count - kPage), kPage);
}

int JournalListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant JournalListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const JournalEntry& e = m_entries.at(index.row());
    switch (role) {
    case SequenceRole:
        return e.sequence;
    case ChapterHeadingRole: {
        // The top row has no predecessor in the window to compare with, so a chapter change there
        // shows only once an earlier page is loaded, unless the entry's kind marks it.
        const bool begins = e.sequence == 0 || e.kind == JournalEntry::Kind::NextChapter ||
                            (index.row() > 0 && m_entries.at(index.row() - 1).chapter != e.chapter);
        return begins ? (e.chapterTitle.isEmpty() ? e.chapter : e.chapterTitle) : QString();
    }
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        QStringList parts;
        if (!e.choiceText.isEmpty())
            parts << QStringLiteral("You chose: ") + e.choiceText;
        if (e.roll)
            parts << rollLineText(*e.roll);
        if (const QString c = changesLineText(e.changes); !c.isEmpty())
            parts << c;
        parts << e.roomName << e.passage.trimmed();
        return parts.join(QLatin1Char('\n'));
    }
    default:
        return {};
    }
}

int JournalListModel::loadEarlier(int count) {
    if (!hasEarlier())
        return 0;
    const qint64 first = m_entries.first().sequence;
    // From a first sequence of 150, a count of 100 reads 50 to 149; the next call reads only 0 to
    // 49.
    const qint64 from = std::max<qint64>(0, first - count);
    const QList<JournalEntry> earlier = m_journal->entries(m_key, from, first - from);
    if (earlier.isEmpty())
        return 0;
    // The row range must be announced before m_entries changes, so that views can move their
    // selection and persistent indexes.
    beginInsertRows({}, 0, int(earlier.size()) - 1);
    m_entries = earlier + m_entries;
    endInsertRows();
    return int(earlier.size());
}

int JournalListModel::rowOf(qint64 sequence) {
    if (m_entries.isEmpty() || sequence > m_entries.last().sequence || sequence < 0)
        return -1;
    // For sequence 30 and a window starting at 150, one load of 120 entries suffices. A load that
    // brings nothing ends the loop, which would otherwise never finish.
    while (sequence < m_entries.first().sequence)
        if (loadEarlier(int(std::max<qint64>(kPage, m_entries.first().sequence - sequence))) == 0)
            return -1;
    return int(sequence - m_entries.first().sequence);
}

QString journalEntryHtml(const JournalEntry& e, const QString& chapterHeading) {
    const QString gold = theme::cssColor(theme::color(ColorRole::Accent));
    const QString muted = theme::cssColor(theme::color(ColorRole::TextMuted));
    const QString text = theme::cssColor(theme::color(ColorRole::TextPrimary));
    QString html;
    if (!chapterHeading.isEmpty())
        html += QStringLiteral("<h2 style=\"color:%1; font-family:sans-serif;\">%2</h2>")
                    .arg(gold, chapterHeading.toHtmlEscaped());
    QStringList marked;
    if (!e.choiceText.isEmpty())
        marked << QStringLiteral("<b style=\"color:%1\">\u25B8 %2</b>").arg(gold, e.choiceText.toHtmlEscaped());
    if (e.roll)
        marked << QStringLiteral("<i>%1</i>").arg(rollLineText(*e.roll).toHtmlEscaped());
    if (const QString c = changesLineText(e.changes); !c.isEmpty())
        marked << QStringLiteral("<i>%1</i>").arg(c.toHtmlEscaped());
    if (e.kind == JournalEntry::Kind::Restart)
        marked << QStringLiteral("<i>The chapter begins again.</i>");
    if (e.death)
        marked << QStringLiteral("<i>You fell.</i>");
    if (!marked.isEmpty())
        html += QStringLiteral("<p style=\"color:%1\">%2</p>").arg(muted, marked.join(QStringLiteral("<br>")));
    html += QStringLiteral("<p style=\"color:%1; font-family:sans-serif;\"><b>%2</b></p>")
                .arg(muted, e.roomName.toHtmlEscaped());
    // Escaping comes before the line breaks are inserted, or the <br> tags would be shown as text.
    QString passage = e.passage.trimmed().toHtmlEscaped();
    passage.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html += QStringLiteral("<p style=\"color:%1; font-family:'%2';\">%3</p>").arg(text, theme::storyFontFamily(), passage);
    return html;
}

} // namespace talevar
