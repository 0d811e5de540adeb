// No widget or painter names a colour of its own: every colour comes from a role of the
// palette (src/ui/kit/palette.h), and the style sheet is generated from it (theme.cpp). This
// reads the sources of the widgets, the painters and the application, and lists every colour
// literal it finds, as file:line.
//
// What counts: a QColor made from numbers or a name, qRgb()/qRgba() of numbers, "#RGB" and
// "#RRGGBB" (and with alpha), rgb()/rgba()/hsl() in style sheet text, a named colour in style
// sheet text, and Qt's global colours. Allowed: Qt::transparent (no colour: it clears) and
// Qt::color0/Qt::color1 (the two bit values of a mask, not colours). Comments are not code.
#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The line without its // comment (one that is not inside a string, as in "http://").
QString withoutComment(const QString& line) {
    bool inString = false;
    for (qsizetype i = 0; i + 1 < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && inString) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('"'))
            inString = !inString;
        else if (!inString && c == QLatin1Char('/') && line.at(i + 1) == QLatin1Char('/'))
            return line.left(i);
    }
    return line;
}

// The colour literals of one line of C++, as the text that names them.
QStringList colorLiterals(const QString& line) {
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> list;
        for (const char* p : {
                 R"(QColor\s*[({]\s*(0x|\d|"|Qt::))",              // QColor(255, 0, 0), QColor{0x..}, QColor("#fff")
                 R"(QColor\s+\w+\s*[({]\s*(0x|\d|"|Qt::))",        // const QColor kGold{0xD4, ...}
                 R"(QColor::from(Rgb|Rgba|Hsv|Hsl|Cmyk|String)\w*\s*\(\s*(0x|\d|"))",
                 R"(\bqRgba?\s*\(\s*(0x|\d))",
                 R"(["\s:(,]#[0-9A-Fa-f]{3}([0-9A-Fa-f]{1,5})?\b)", // "#FFF", "#RRGGBB", "#AARRGGBB"
                 R"(\b(rgba?|hsla?)\s*\()",
                 R"(Qt::(white|black|red|green|blue|cyan|magenta|yellow|gray|darkGray|lightGray|darkRed|darkGreen|darkBlue|darkCyan|darkMagenta|darkYellow)\b)",
             })
            list.append(QRegularExpression(QString::fromLatin1(p)));
        return list;
    }();
    // Named colours inside style sheet text ("border: 2px solid white;").
    static const QRegularExpression named(QStringLiteral(
        R"(:[^;"{}]*\b(white|black|red|green|blue|gray|grey|yellow|orange|purple|silver|navy|maroon)\b[^"]*;)"));
    static const QRegularExpression stringLiteral(QStringLiteral(R"("(?:[^"\\]|\\.)*")"));

    const QString code = withoutComment(line);
    if (code.trimmed().startsWith(QLatin1Char('#')))
        return {}; // a preprocessor line: #include, #pragma, #if
    QStringList found;
    for (const QRegularExpression& pattern : patterns) {
        const QRegularExpressionMatch match = pattern.match(code);
        if (match.hasMatch())
            found << match.captured(0).trimmed();
    }
    for (auto it = stringLiteral.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch text = named.match(it.next().captured(0));
        if (text.hasMatch())
            found << text.captured(1);
    }
    return found;
}

TEST(ColorLiterals, TheCheckFindsEveryKindOfLiteralAndLetsRolesThrough) {
    const struct {
        const char* line;
        bool literal;
    } cases[] = {
        {"p.setBrush(QColor(255, 255, 255, 38));", true},
        {"const QColor kHealthy(0x98, 0xC3, 0x79);", true},
        {"const QColor kCard{0x0F, 0x17, 0x2A};", true},
        {"QColor c(\"#112233\");", true},
        {"auto c = QColor::fromRgb(1, 2, 3);", true},
        {"image.fill(qRgba(0, 0, 0, 0));", true},
        {"setStyleSheet(\"QLabel { color: #FFFFFF; }\");", true},
        {"setStyleSheet(\"background: #abc;\");", true},
        {"setStyleSheet(\"background: rgba(255, 255, 255, 0.12);\");", true},
        {"QColor lockColor(Qt::white);", true},
        {"p.setPen(Qt::black);", true},
        {"\"QPushButton:focus { border: 2px solid white; }\"", true},
        {"p.setBrush(theme::color(ColorRole::Accent));", false},
        {"glow.fill(Qt::transparent);", false},
        {"mask.fill(Qt::color0);", false},
        {"#include <QColor>", false},
        {"QColor track = color;", false},
        {"at(i) = qRgba(int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a + 0.5));", false},
        {"const QColor color = theme::color(m_color); // was #D4AF37", false},
        {"label->setText(QStringLiteral(\"Two-way path: the white line\"));", false},
        {"setObjectName(QStringLiteral(\"milestone_\") + card.key);", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(!colorLiterals(QString::fromUtf8(c.line)).isEmpty(), c.literal);
    }
}

TEST(ColorLiterals, NoWidgetOrPainterSourceNamesAColourOutsideThePalette) {
    const QDir source(QStringLiteral(TEST_DATA_DIR "/../../src"));
    ASSERT_TRUE(source.exists(QStringLiteral("ui/kit/palette.h"))) << source.absolutePath().toStdString();
    // The palette holds the colours; the theme turns them into the style sheet.
    const QStringList allowed = {QStringLiteral("ui/kit/palette.h"), QStringLiteral("ui/kit/theme.cpp"),
                                 QStringLiteral("ui/kit/theme.h")};
    QStringList findings;
    int files = 0;
    for (const QString& folder : {QStringLiteral("ui"), QStringLiteral("mapdraw"), QStringLiteral("app")}) {
        QDirIterator it(source.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString name = source.relativeFilePath(path);
            if (allowed.contains(name))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << name.toStdString();
            ++files;
            int number = 0;
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine());
                ++number;
                for (const QString& literal : colorLiterals(line))
                    findings << QStringLiteral("%1:%2: %3").arg(name).arg(number).arg(literal);
            }
        }
    }
    EXPECT_GT(files, 20); // the folders were found and read
    EXPECT_TRUE(findings.isEmpty()) << findings.join(QLatin1Char('\n')).toStdString();
}

} // namespace
