/*
 * Turns coverage numbers into the text of a single HTML page. coverageHtml fills the legend
 * colours into the style sheet, writes a summary table with one row per chapter, then appends a
 * chapterSection for each, which strings together the fragments of the section functions. Those
 * functions only read the chapter they are given and return finished HTML, so they share no state
 * and the order of the calls is the order on the page. The cell, header and noneLine helpers
 * insert text as it comes, so names and ids must go through esc first. heatColor serves both the
 * maps and the legend, which keeps the two in step.
 */
#include "cli/coverage_html.h"

#include "core/coverage/coverage_json.h"
#include "mapdraw/map_canvas_painter.h"

#include <QBuffer>
#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>

namespace talevar::cli {

namespace {

// LOW, MID1, MID2, HIGH and GREY are markers that coverageHtml replaces with colours. The
// replacement is case-sensitive and hits every occurrence, so no other rule here may contain these
// words in capitals.
const char* const kStyle = R"(<style>
body{font-family:"DejaVu Sans",Arial,sans-serif;margin:24px;background:#f6f4ee;color:#1d2330}
h1{font-size:1.6em;margin:0 0 8px}h2{font-size:1.3em;margin:32px 0 8px;border-bottom:2px solid #d4af37}
h3{font-size:1.05em;margin:20px 0 6px}
table{border-collapse:collapse;margin:4px 0 12px;font-size:.92em}
th,td{border:1px solid #c9c3b3;padding:3px 8px;text-align:left}td.n,th.n{text-align:right}
th{background:#e9e4d6}tr.zero td{color:#a3261c;font-weight:bold}
.none{color:#5b6170;font-style:italic}.warn{color:#a3261c}
.map{max-width:100%;border:1px solid #1d2330;background:#0f1a2e}
.legend{display:inline-block;width:220px;height:12px;vertical-align:middle;
background:linear-gradient(to right,LOW,MID1,MID2,HIGH);border:1px solid #1d2330}
.swatch{display:inline-block;width:12px;height:12px;vertical-align:middle;background:GREY;border:1px solid #1d2330}
.facts span{margin-right:18px}
</style>)";

// Escapes angle brackets, the ampersand and the double quote but not the single quote, so a result
// placed in an attribute needs double quotes around it.
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

QString percent(qint64 part, qint64 whole) {
    return QString::number(coverageShare(part, whole) * 100.0, 'f', 1) + QLatin1Char('%');
}

QString num(qint64 n) {
    return QString::number(n);
}

// The text goes in unescaped because callers also pass markup such as code elements. Setting
// number adds the class that right-aligns the cell.
QString cell(const QString& text, bool number = false) {
    return (number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + text + QStringLiteral("</td>");
}

// numeric holds the zero-based positions of the right-aligned columns. It has to name the columns
// whose cells are built with number set, or headings and figures would stand on different sides.
QString header(const QStringList& names, const QList<int>& numeric) {
    QString row = QStringLiteral("<tr>");
    for (qsizetype i = 0; i < names.size(); ++i)
        row += (numeric.contains(int(i)) ? QStringLiteral("<th class=\"n\">") : QStringLiteral("<th>")) + names.at(i) +
               QStringLiteral("</th>");
    return row + QStringLiteral("</tr>\n");
}

QString noneLine(const QString& text) {
    return QStringLiteral("<p class=\"none\">") + text + QStringLiteral("</p>\n");
}

// Escapes the ids itself, so callers pass them raw. An empty list would leave an empty paragraph,
// which is why callers test for that first and write a noneLine instead.
QString idList(const QStringList& ids) {
    QStringList items;
    for (const QString& id : ids)
        items.append(QStringLiteral("<code>") + esc(id) + QStringLiteral("</code>"));
    return QStringLiteral("<p class=\"warn\">") + items.join(QStringLiteral(", ")) + QStringLiteral("</p>\n");
}

// Visits summed per room, in the rooms' first appearance.
QList<std::pair<QString, qint64>> roomVisits(const ChapterCoverage& c) {
    // A list, because a QHash has no stable order: rows taken straight from one could change
    // places between runs, and the same report would no longer give the same bytes.
    QList<std::pair<QString, qint64>> rooms;
    // Maps a room to its index in rooms, which stays valid when append moves the list's storage.
    // Nodes with hall 3, cellar 1 and hall 2 give hall 5, cellar 1.
    QHash<QString, qsizetype> at;
    for (const NodeCoverage& n : c.nodes) {
        const auto it = at.constFind(n.room);
        if (it == at.constEnd()) {
            at.insert(n.room, rooms.size());
            rooms.append({n.room, n.visits});
        } else {
            rooms[*it].second += n.visits;
        }
    }
    return rooms;
}

QString mapSection(const ChapterCoverage& c, const std::shared_ptr<const StoryCampaign>& story) {
    const QList<std::pair<QString, qint64>> rooms = roomVisits(c);
    // Stays 0 when no room was entered; heatColor then gives grey for every room instead of
    // dividing by zero.
    qint64 most = 0;
    for (const auto& [room, visits] : rooms)
        most = std::max(most, visits);
    QHash<QString, QColor> fills;
    for (const auto& [room, visits] : rooms)
        fills.insert(room, heatColor(visits, most));
    QStringList all;
    for (const NodeCoverage& n : c.nodes)
        all.append(n.id);
    // Every room is drawn and none is marked current: the colour alone tells the visits.
    const QImage image = renderLocationMapImage(story, all, QString(), Palette::dark(), fills);
    QByteArray png;
    // The image is encoded in memory, straight into png. The buffer must be open for writing
    // before the image is saved to it.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");

    QString html = QStringLiteral("<h3>Map of visits</h3>\n<p>Fewest <span class=\"legend\"></span> most visits "
                                  "(%1); <span class=\"swatch\"></span> never entered</p>\n")
                       .arg(most);
    // Both values go into one call of arg, which fills the places in a single pass, so a "%2"
    // inside a chapter title is not taken for the place of the image data.
    html += QStringLiteral("<img class=\"map\" alt=\"Location map of %1, rooms coloured by visits\" "
                           "src=\"data:image/png;base64,%2\">\n")
                .arg(esc(c.title), QString::fromLatin1(png.toBase64()));
    html += QStringLiteral("<table>\n") + header({QStringLiteral("Room"), QStringLiteral("Visits")}, {1});
    for (const auto& [room, visits] : rooms)
        html += QStringLiteral("<tr%1>").arg(visits == 0 ? QStringLiteral(" class=\"zero\"") : QString()) +
                cell(esc(room)) + cell(num(visits), true) + QStringLiteral("</tr>\n");
    return html + QStringLiteral("</table>\n");
}

// Bars of runs per run length, at most 40 of them, with the mean marked.
QString runLengthChart(const ChapterCoverage& c) {
    // Without runs there is no tallest bar to scale by and no mean to mark, so a line of text
    // stands in for the chart.
    if (c.runs == 0 || c.runLengths.empty())
        return noneLine(QStringLiteral("No runs."));
    const int longest = c.longestRun;
    // Lengths from 0 to longest make longest + 1 values. Up to 40 of them get a bar each; beyond
    // that, neighbouring lengths share a bar.
    const int binCount = std::min(longest + 1, 40);
    // With longest 12 there are 13 bars and the width is 25 / 13 = 1. With longest 99 there are 40
    // bars and the width is 139 / 40 = 3, so the 100 values fall into bars 0 to 33. Rounding down
    // would give 2, and 40 bars of 2 hold just 80 values.
    const int width = (longest + binCount) / binCount; // lengths per bar, rounded up
    std::vector<qint64> bins(std::size_t(binCount), 0);
    // At width 3, length 10 lands in bar 3, which covers 9 to 11. The cap keeps the index inside
    // bins even if a length were greater than longestRun.
    for (const auto& [length, runs] : c.runLengths)
        bins[std::size_t(std::min(length / width, binCount - 1))] += runs;
    const qint64 tallest = *std::max_element(bins.begin(), bins.end());
    // The plot spans x 48 to 648 and y 12 to 172 in the 680 by 220 drawing; the margins hold the
    // labels. SVG's y grows downwards, so the baseline is at top + plotH.
    const double left = 48, top = 12, plotW = 600, plotH = 160;
    const double barW = plotW / binCount;
    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"680\" height=\"220\" "
                                 "viewBox=\"0 0 680 220\" role=\"img\" aria-label=\"Runs per run length\" "
                                 "font-family=\"DejaVu Sans,Arial,sans-serif\" font-size=\"11\">\n");
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#1d2330\"/>\n")
               .arg(left)
               .arg(top)
               .arg(top + plotH);
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#1d2330\"/>\n")
               .arg(left)
               .arg(top + plotH)
               .arg(left + plotW);
    for (int i = 0; i < binCount; ++i) {
        const qint64 runs = bins[std::size_t(i)];
        if (runs == 0)
            continue;
        // Heights are relative to the tallest bar, which is at least 1 here because empty bars
        // were skipped. The lower limit keeps rare lengths visible: 1 run beside 1000 would be
        // 0.16 units high.
        const double h = std::max(1.0, plotH * double(runs) / double(tallest));
        const int from = i * width;
        // The last bar ends at longest, not at its full width: with longest 78 and width 2 it
        // starts at 78 and is labelled 78 instead of 78-79.
        const int to = i == binCount - 1 ? longest : from + width - 1;
        const QString range = from == to ? num(from) : QStringLiteral("%1-%2").arg(from).arg(to);
        // One unit stays free on either side of the bar. y is the upper edge, so the height is
        // taken off the baseline.
        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#c0392b\"><title>%5 "
                              "choices: %6 runs</title></rect>\n")
                   .arg(left + i * barW + 1, 0, 'f', 1)
                   .arg(top + plotH - h, 0, 'f', 1)
                   .arg(std::max(1.0, barW - 2), 0, 'f', 1)
                   .arg(h, 0, 'f', 1)
                   .arg(range)
                   .arg(runs);
    }
    // The added 0.5 moves the mark to the middle of a bar. With longest 11, each bar is 50 wide
    // and stands for one length, so a mean of 4.0 lies at 48 + 4.5 * 50 = 273, the centre of the
    // bar from 248 to 298.
    const double meanX = left + (c.meanRunLength() / width + 0.5) * barW;
    svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke=\"#1d6fa5\" stroke-width=\"2\" "
                          "stroke-dasharray=\"5 3\"/>\n")
               .arg(meanX, 0, 'f', 1)
               .arg(top)
               .arg(top + plotH);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" fill=\"#1d6fa5\">mean %3</text>\n")
               .arg(meanX + 4, 0, 'f', 1)
               .arg(top + 12)
               .arg(c.meanRunLength(), 0, 'f', 1);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n").arg(left - 4).arg(top + 10).arg(tallest);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">0</text>\n").arg(left - 4).arg(top + plotH);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\">0</text>\n").arg(left).arg(top + plotH + 16);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"end\">%3</text>\n")
               .arg(left + plotW)
               .arg(top + plotH + 16)
               .arg(longest);
    svg += QStringLiteral("<text x=\"%1\" y=\"%2\" text-anchor=\"middle\">choices taken in a run</text>\n")
               .arg(left + plotW / 2)
               .arg(top + plotH + 32);
    // The translation stands before the rotation so that the text turns about its own anchor at x
    // 12 and not about the corner of the drawing.
    svg += QStringLiteral("<text transform=\"translate(12 %1) rotate(-90)\" text-anchor=\"middle\">runs</text>\n")
               .arg(top + plotH / 2);
    return svg + QStringLiteral("</svg>\n");
}

// Uses the same test as the summary table in coverageHtml, so this list has as many ids as the
// nodes missing from the reached count there.
QString neverReachedSection(const ChapterCoverage& c) {
    QStringList never;
    for (const NodeCoverage& n : c.nodes)
        if (n.runs == 0)
            never.append(n.id);
    return never.isEmpty() ? noneLine(QStringLiteral("Every node was reached."))
                           : QStringLiteral("<p>Never reached:</p>\n") + idList(never);
}

QString nodesSection(const ChapterCoverage& c) {
    QString html = QStringLiteral("<h3>Nodes</h3>\n<table>\n") +
            header({QStringLiteral("Node"), QStringLiteral("Room"), QStringLiteral("Runs reaching it"),
                    QStringLiteral("Share of runs"), QStringLiteral("Visits")},
                   {2, 3, 4});
    for (const NodeCoverage& n : c.nodes)
        html += QStringLiteral("<tr%1>").arg(n.runs == 0 ? QStringLiteral(" class=\"zero\"") : QString()) +
                cell(QStringLiteral("<code>") + esc(n.id) + QStringLiteral("</code>")) + cell(esc(n.room)) +
                cell(num(n.runs), true) + cell(percent(n.runs, c.runs), true) + cell(num(n.visits), true) +
                QStringLiteral("</tr>\n");
    return html + QStringLiteral("</table>\n");
}

QString endingsSection(const ChapterCoverage& c) {
    QString html = QStringLiteral("<h3>Endings</h3>\n<table>\n") +
                   header({QStringLiteral("How runs ended"), QStringLiteral("Runs"), QStringLiteral("Share")}, {1, 2});
    for (int k = 0; k < kRunEndKindCount; ++k) {
        const int runs = c.ends[std::size_t(k)];
        // c.ends is indexed by the enum's value. Kinds up to Completion are listed even at zero,
        // later ones only if some run ended that way. This rests on the order of RunEndKind: a
        // kind inserted before Completion would always get a row.
        if (k <= int(RunEndKind::Completion) || runs > 0)
            html += QStringLiteral("<tr>") + cell(esc(runEndKindName(RunEndKind(k)))) + cell(num(runs), true) +
                    cell(percent(runs, c.runs), true) + QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</table>\n");
    if (c.endings.isEmpty())
        return html;
    html += QStringLiteral("<table>\n") +
            header({QStringLiteral("Node"), QStringLiteral("Kind"), QStringLiteral("Runs"), QStringLiteral("Share")},
                   {2, 3});
    for (const EndingCoverage& e : c.endings)
        html += QStringLiteral("<tr>") +
                cell(e.nodeId.isEmpty() ? QStringLiteral("<span class=\"none\">no node</span>")
                                        : QStringLiteral("<code>") + esc(e.nodeId) + QStringLiteral("</code>")) +
                cell(esc(runEndKindName(e.kind))) + cell(num(e.runs), true) + cell(percent(e.runs, c.runs), true) +
                QStringLiteral("</tr>\n");
    return html + QStringLiteral("</table>\n");
}

QString checksSection(const ChapterCoverage& c) {
    QString html = QStringLiteral("<h3>Skill checks</h3>\n");
    if (c.checks.isEmpty())
        return html + noneLine(QStringLiteral("The chapter has no skill checks."));
    html += QStringLiteral("<table>\n") +
            header({QStringLiteral("Node"), QStringLiteral("Choice"), QStringLiteral("Roll"), QStringLiteral("DC"),
                    QStringLiteral("Bonus"), QStringLiteral("Chance"), QStringLiteral("Rolled"),
                    QStringLiteral("Passed"), QStringLiteral("Pass rate")},
                   {3, 4, 5, 6, 7, 8});
    // Chance is the number of natural rolls out of 20 that pass, so 12 reads 60.0%; it can be
    // compared with the pass rate the runs produced. A check that was not rolled shows dashes for
    // bonus, chance and pass rate, while its counts still read 0.
    for (const CheckCoverage& check : c.checks) {
        const bool rolled = check.attempts > 0;
        const QString roll = esc(check.skill.isEmpty() ? check.attribute : check.attribute + QStringLiteral(" + ") + check.skill);
        html += QStringLiteral("<tr%1>").arg(rolled ? QString() : QStringLiteral(" class=\"zero\"")) +
                cell(QStringLiteral("<code>") + esc(check.nodeId) + QStringLiteral("</code>")) +
                cell(QStringLiteral("<code>") + esc(check.choiceId) + QStringLiteral("</code>")) + cell(roll) +
                cell(num(check.dc), true) +
                cell(rolled ? QString::asprintf("%+d", check.bonus) : QStringLiteral("–"), true) +
                cell(rolled ? percent(check.passingNaturals(), 20) : QStringLiteral("–"), true) +
                cell(num(check.attempts), true) + cell(num(check.passes), true) +
                cell(rolled ? percent(check.passes, check.attempts) : QStringLiteral("–"), true) +
                QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n");
}

QString neverSection(const ChapterCoverage& c) {
    QString html = QStringLiteral("<h3>Locked choices that never unlocked</h3>\n");
    if (c.neverUnlocked.isEmpty()) {
        html += noneLine(QStringLiteral("None."));
    } else {
        html += QStringLiteral("<table>\n") +
                header({QStringLiteral("Node"), QStringLiteral("Choice"), QStringLiteral("Conditions"),
                        QStringLiteral("Node reached")},
                       {});
        // The last column separates two cases: with "no", no run came to the node, so the choice
        // was not on offer; with "yes", the node was reached and the conditions still did not
        // unlock it.
        for (const LockedChoiceCoverage& l : c.neverUnlocked)
            html += QStringLiteral("<tr>") + cell(QStringLiteral("<code>") + esc(l.nodeId) + QStringLiteral("</code>")) +
                    cell(QStringLiteral("<code>") + esc(l.choiceId) + QStringLiteral("</code>")) +
                    cell(QStringLiteral("<code>") + esc(l.conditions.join(QStringLiteral(" ; "))) +
                         QStringLiteral("</code>")) +
                    cell(l.nodeReached ? QStringLiteral("yes") : QStringLiteral("no")) + QStringLiteral("</tr>\n");
        html += QStringLiteral("</table>\n");
    }
    html += QStringLiteral("<h3>Items never obtained</h3>\n");
    html += c.itemsNeverObtained.isEmpty() ? noneLine(QStringLiteral("None.")) : idList(c.itemsNeverObtained);
    html += QStringLiteral("<h3>Flags never set</h3>\n");
    html += c.flagsNeverSet.isEmpty() ? noneLine(QStringLiteral("None.")) : idList(c.flagsNeverSet);
    return html;
}

QString chapterSection(const ChapterCoverage& c, const std::shared_ptr<const StoryCampaign>& story) {
    QString html = QStringLiteral("<section>\n<h2>%1</h2>\n").arg(esc(c.title.isEmpty() ? c.file : c.title));
    html += QStringLiteral("<p class=\"facts\"><span><code>%1</code></span><span>%2 runs</span><span>%3 words</span>"
                           "<span>run length: mean %4, longest %5</span></p>\n")
                .arg(esc(c.file))
                .arg(c.runs)
                .arg(c.words)
                .arg(c.meanRunLength(), 0, 'f', 2)
                .arg(c.longestRun);
    html += neverReachedSection(c);
    // Without a story the chapter loses its map and the table of rooms; the other parts need the
    // coverage alone.
    if (story)
        html += mapSection(c, story);
    html += endingsSection(c);
    html += checksSection(c);
    html += neverSection(c);
    html += QStringLiteral("<h3>Run lengths</h3>\n") + runLengthChart(c);
    html += nodesSection(c);
    return html + QStringLiteral("</section>\n");
}

} // namespace

// visits must not exceed most, or the blend would run past the last stop. mapSection keeps to this
// by passing the largest room total as most.
QColor heatColor(qint64 visits, qint64 most) {
    if (visits <= 0 || most <= 0)
        return QColor(0x4a, 0x4a, 0x4a);
    // On a square-root scale, so rooms entered now and then still stand apart beside the hub
    // rooms that every run passes again and again. Dark enough throughout for the light labels.
    const double t = std::sqrt(double(visits) / double(most));
    static const QColor stops[] = {QColor(0x1f, 0x4e, 0x8c), QColor(0x1d, 0x7a, 0x6c), QColor(0xa8, 0x6f, 0x12),
                                   QColor(0xc0, 0x39, 0x2b)};
    // Four stops make three equal steps. 1 visit of 4 gives t = 0.5 and at = 1.5, halfway between
    // the second and third stops: red 29 and 168 make 98.5, rounded to 99.
    const double at = t * 3;
    // For the busiest room at is 3, and an index of 3 would put stops[i + 1] past the end. Capped
    // at 2, f becomes 1 and the last stop comes out exactly.
    const int i = std::min(int(at), 2);
    const double f = at - i;
    const QColor& a = stops[i];
    const QColor& b = stops[i + 1];
    return QColor(int(std::lround(a.red() + (b.red() - a.red()) * f)), int(std::lround(a.green() + (b.green() - a.green()) * f)),
                  int(std::lround(a.blue() + (b.blue() - a.blue()) * f)));
}

QByteArray coverageHtml(const CoverageReport& report, const QList<std::shared_ptr<const StoryCampaign>>& stories) {
    // The legend takes its colours from heatColor, so a change to the stops reaches it too. LOW
    // asks for one visit in a million because zero visits would return the grey; the result rounds
    // to the first stop.
    QString style = QString::fromLatin1(kStyle);
    // The ramp's stops, at a ninth and four ninths of the busiest room's visits on the square-root scale.
    style.replace(QStringLiteral("LOW"), heatColor(1, 1000000).name());
    // The square roots are 1/3 and 2/3, which makes these the second and third stops. A CSS
    // gradient without positions spaces its colours evenly, at the same thirds, so the legend
    // matches the scale of the map.
    style.replace(QStringLiteral("MID1"), heatColor(1, 9).name());
    style.replace(QStringLiteral("MID2"), heatColor(4, 9).name());
    style.replace(QStringLiteral("HIGH"), heatColor(1, 1).name());
    style.replace(QStringLiteral("GREY"), heatColor(0, 1).name());
    QString html = QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                                  "<title>Coverage report</title>\n") +
                   style + QStringLiteral("\n</head>\n<body>\n<h1>Coverage report</h1>\n");
    html += QStringLiteral("<p class=\"facts\"><span>%1 runs per chapter</span><span>seed %2</span><span>at most %3 "
                           "choices a run</span><span>character %4</span></p>\n")
                .arg(report.runs)
                .arg(report.seed)
                .arg(report.maxSteps)
                .arg(esc(report.character));
    html += QStringLiteral("<table>\n") +
            header({QStringLiteral("Chapter"), QStringLiteral("Nodes reached"), QStringLiteral("Deaths"),
                    QStringLiteral("Chapter ends"), QStringLiteral("Completions"), QStringLiteral("Mean run"),
                    QStringLiteral("Words")},
                   {1, 2, 3, 4, 5, 6});
    for (const ChapterCoverage& c : report.chapters) {
        qsizetype reached = 0;
        for (const NodeCoverage& n : c.nodes)
            reached += n.runs > 0 ? 1 : 0;
        html += QStringLiteral("<tr>") + cell(esc(c.title.isEmpty() ? c.file : c.title)) +
                cell(QStringLiteral("%1 / %2").arg(reached).arg(c.nodes.size()), true) +
                cell(percent(c.ends[std::size_t(RunEndKind::Death)], c.runs), true) +
                cell(percent(c.ends[std::size_t(RunEndKind::ChapterEnd)], c.runs), true) +
                cell(percent(c.ends[std::size_t(RunEndKind::Completion)], c.runs), true) +
                cell(QString::number(c.meanRunLength(), 'f', 2), true) + cell(num(c.words), true) +
                QStringLiteral("</tr>\n");
    }
    // The words are the one column added up over the chapters; the blank cells keep the total
    // under its heading.
    html += QStringLiteral("<tr><th>All chapters</th><td></td><td></td><td></td><td></td><td></td><td class=\"n\">%1"
                           "</td></tr>\n</table>\n")
                .arg(report.words());
    // Chapters and stories are matched by position. QList::value returns a null pointer past the
    // end, so a short stories list leaves out maps instead of reading out of range.
    for (qsizetype i = 0; i < report.chapters.size(); ++i)
        html += chapterSection(report.chapters.at(i), stories.value(i));
    html += QStringLiteral("</body>\n</html>\n");
    return html.toUtf8();
}

} // namespace talevar::cli
