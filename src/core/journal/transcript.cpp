/*
 * Turns a run's journal into a readable document in Markdown, plain text or HTML. transcriptText
 * walks the entries once and decides what is said and in which order, while Writer decides how it
 * looks, appending to a single string in the format fixed at construction. The order of calls
 * matters: title opens the document, including the HTML head, and finish closes it and hands the
 * text back. Callers pass raw text, since Writer does the Markdown or HTML escaping itself.
 */
#include "core/journal/transcript.h"

#include <QFileInfo>

namespace talevar {
namespace {

// Callers leave zero out before they get here. Negative numbers take the typographic minus U+2212
// and the digits of -n, so -2 gives "−2".
QString signedNumber(qint64 n) {
    return n > 0 ? QStringLiteral("+%1").arg(n) : QStringLiteral("\u2212%1").arg(-n);
}

// One writer per format: headings, paragraphs and the marked lines of a choice.
class Writer {
public:
    explicit Writer(TranscriptFormat format) : m_format(format) {}

    void title(const QString& text, const QString& subtitle) {
        switch (m_format) {
        case TranscriptFormat::Markdown:
            m_out += QStringLiteral("# %1\n\n").arg(escapeMarkdown(text));
            if (!subtitle.isEmpty())
                m_out += QStringLiteral("*%1*\n\n").arg(escapeMarkdown(subtitle));
            break;
        case TranscriptFormat::PlainText:
            // The underline is as long as the title: "Lamp" gets "====". The blank line that
            // closes the title block is added below, once the subtitle is in.
            m_out += text + QLatin1Char('\n') + QString(text.size(), QLatin1Char('=')) + QLatin1Char('\n');
            if (!subtitle.isEmpty())
                m_out += subtitle + QLatin1Char('\n');
            m_out += QLatin1Char('\n');
            break;
        case TranscriptFormat::Html:
            // Both %1 markers, the page title and the h1, are filled by the one arg call. The
            // style sheet sits in the page itself, and its pre-wrap lets a passage keep its line
            // breaks without further markup.
            m_out += QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                    "<title>%1</title>\n<style>\n"
                                    "body{max-width:42em;margin:2em auto;padding:0 1em;font:17px/1.6 Georgia,serif;}\n"
                                    "h1,h2,h3{font-family:sans-serif;} h2{border-bottom:1px solid;}\n"
                                    ".choice{font-weight:bold;margin-bottom:0;} .roll,.changes,.event{font-style:italic;margin:0;}\n"
                                    ".passage{white-space:pre-wrap;}\n"
                                    "</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                          .arg(text.toHtmlEscaped());
            if (!subtitle.isEmpty())
                m_out += QStringLiteral("<p><em>%1</em></p>\n").arg(subtitle.toHtmlEscaped());
            break;
        }
    }

    void heading(int level, const QString& text) {
        switch (m_format) {
        case TranscriptFormat::Markdown:
            m_out += QString(level, QLatin1Char('#')) + QLatin1Char(' ') + escapeMarkdown(text) + QStringLiteral("\n\n");
            break;
        case TranscriptFormat::PlainText:
            // Level 2 is underlined with dashes and other levels with dots, which keeps chapters
            // and rooms apart in plain text.
            m_out += text + QLatin1Char('\n') +
                     QString(text.size(), level == 2 ? QLatin1Char('-') : QLatin1Char('.')) + QStringLiteral("\n\n");
            break;
        case TranscriptFormat::Html:
            m_out += QStringLiteral("<h%1>%2</h%1>\n").arg(level).arg(text.toHtmlEscaped());
            break;
        }
    }

    void passage(const QString& text) {
        if (text.trimmed().isEmpty())
            return;
        switch (m_format) {
        case TranscriptFormat::Markdown: {
            // Blank lines part paragraphs; a single line break stays one.
            QStringList paragraphs = escapeMarkdown(text.trimmed()).split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
            // Three newlines in a row leave one at the start of the next piece, which trimmed
            // removes. Two spaces before a newline are Markdown's hard break, so "a\nb" shows as
            // two lines.
            for (QString& p : paragraphs)
                p = p.trimmed().replace(QLatin1Char('\n'), QStringLiteral("  \n"));
            m_out += paragraphs.join(QStringLiteral("\n\n")) + QStringLiteral("\n\n");
            break;
        }
        case TranscriptFormat::PlainText:
            m_out += text.trimmed() + QStringLiteral("\n\n");
            break;
        case TranscriptFormat::Html:
            m_out += QStringLiteral("<p class=\"passage\">%1</p>\n").arg(text.trimmed().toHtmlEscaped());
            break;
        }
    }

    // The marked lines before a passage: the choice first, then what followed from it.
    void marked(const QStringList& lines, const QString& firstClass) {
        if (lines.isEmpty())
            return;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            switch (m_format) {
            case TranscriptFormat::Markdown:
                m_out += QStringLiteral("> ") +
                         (i == 0 && firstClass == QLatin1String("choice")
                              ? QStringLiteral("**%1**").arg(escapeMarkdown(lines[i]))
                              : QStringLiteral("*%1*").arg(escapeMarkdown(lines[i]))) +
                         (i + 1 < lines.size() ? QStringLiteral("  \n") : QStringLiteral("\n"));
                break;
            case TranscriptFormat::PlainText:
                m_out += QStringLiteral("> ") + lines[i] + QLatin1Char('\n');
                break;
            case TranscriptFormat::Html:
                // The two-string arg fills both markers in one pass, so a "%1" inside a line is
                // not taken for a marker.
                m_out += QStringLiteral("<p class=\"%1\">%2</p>\n")
                             .arg(i == 0 ? firstClass : QStringLiteral("event"), lines[i].toHtmlEscaped());
                break;
            }
        }
        // The blank line ends the Markdown quote; without it a paragraph that follows would be
        // read as part of the quote.
        m_out += m_format == TranscriptFormat::Html ? QString() : QStringLiteral("\n");
    }

    QString finish() {
        // Call it once and last: a second call on an HTML writer would add the closing tags again.
        if (m_format == TranscriptFormat::Html)
            m_out += QStringLiteral("</body>\n</html>\n");
        return m_out;
    }

private:
    // Passages are the author's prose, not Markdown: characters Markdown would act on are escaped.
    static QString escapeMarkdown(const QString& text) {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            // a*b becomes a\*b. The backslash is itself in the set, so one in the prose shows as a
            // backslash and cannot escape what follows it.
            if (QStringLiteral("\\`*_{}[]<>#|~").contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
        return out;
    }

    TranscriptFormat m_format;
    QString m_out;
};

} // namespace

std::optional<TranscriptFormat> transcriptFormatNamed(const QString& name) {
    const QString n = name.toLower();
    if (n == QLatin1String("md") || n == QLatin1String("markdown"))
        return TranscriptFormat::Markdown;
    if (n == QLatin1String("txt") || n == QLatin1String("text"))
        return TranscriptFormat::PlainText;
    if (n == QLatin1String("html") || n == QLatin1String("htm"))
        return TranscriptFormat::Html;
    return std::nullopt;
}

TranscriptFormat transcriptFormatForFile(const QString& fileName) {
    // suffix takes what follows the last dot and the lookup ignores case, so "run.v2.HTML" gives
    // Html; a name without a dot gives Markdown.
    return transcriptFormatNamed(QFileInfo(fileName).suffix()).value_or(TranscriptFormat::Markdown);
}

QString rollLineText(const JournalRoll& r) {
    // Signs are separate markers and the numbers go in as absolute values: a modifier of -1 reads
    // "− 1", not "+ -1". The total is taken from the entry and not added up here.
    return QStringLiteral("d20 %1 %2 %3 %4 %5 = %6 against DC %7: %8")
        .arg(r.natural)
        .arg(r.modifier < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"))
        .arg(std::abs(r.modifier))
        .arg(r.skillBonus < 0 ? QStringLiteral("\u2212") : QStringLiteral("+"))
        .arg(std::abs(r.skillBonus))
        .arg(r.total)
        .arg(r.dc)
        .arg(r.success ? QStringLiteral("success") : QStringLiteral("failure"));
}

QString changesLineText(const JournalChanges& c) {
    QStringList parts;
    if (!c.itemsGained.isEmpty())
        parts << QStringLiteral("Gained ") + c.itemsGained.join(QStringLiteral(", "));
    if (!c.itemsLost.isEmpty())
        parts << QStringLiteral("Lost ") + c.itemsLost.join(QStringLiteral(", "));
    if (c.wealth)
        parts << QStringLiteral("Wealth ") + signedNumber(c.wealth);
    if (c.hitPoints)
        parts << QStringLiteral("Hit points ") + signedNumber(c.hitPoints);
    if (c.energy)
        parts << QStringLiteral("Energy ") + signedNumber(c.energy);
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString transcriptText(const QString& campaignTitle, const QString& characterName,
                       const QList<JournalEntry>& entries, TranscriptFormat format) {
    Writer w(format);
    w.title(campaignTitle, characterName);
    QString chapter;
    for (const JournalEntry& e : entries) {
        QStringList lines;
        if (!e.choiceText.isEmpty())
            lines << e.choiceText;
        if (e.roll)
            lines << rollLineText(*e.roll);
        if (const QString changes = changesLineText(e.changes); !changes.isEmpty())
            lines << changes;
        if (e.kind == JournalEntry::Kind::Restart)
            lines << QStringLiteral("The chapter begins again.");
        if (e.death)
            lines << QStringLiteral("You fell.");
        // Written before the chapter heading, so a choice that leads into a new chapter stands at
        // the end of the old one.
        w.marked(lines, e.choiceText.isEmpty() ? QStringLiteral("event") : QStringLiteral("choice"));
        // Chapters are compared by e.chapter, not by title. A return to an earlier chapter prints
        // its heading again, as just the latest one is remembered.
        if (e.chapter != chapter) {
            chapter = e.chapter;
            w.heading(2, e.chapterTitle.isEmpty() ? e.chapter : e.chapterTitle);
        }
        w.heading(3, e.roomName);
        w.passage(e.passage);
        // Comparing addresses picks out the last element itself, so an earlier entry marked
        // completed adds no closing line.
        if (e.completed && (&e == &entries.last()))
            w.marked({QStringLiteral("The run is complete.")}, QStringLiteral("event"));
    }
    return w.finish();
}

} // namespace talevar
