#include "ui/kit/font_ligatures.h"
#include "ui/kit/material_icons.h"

#include <QFile>
#include <QGlyphRun>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace talevar {
namespace {

QByteArray embeddedIconFont() {
    QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What shaping the name with the icon font gives: its glyphs, in order.
QList<quint32> shapedGlyphs(const QString& name) {
    QTextLayout layout(name, materialIconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += run.glyphIndexes();
    return glyphs;
}

// Every name read from the ligature table is the one glyph that shaping the name gives, and
// names outside the table do not shape into one glyph.
TEST(FontLigatures, EachNameIsTheGlyphShapingGives) {
    const QHash<QString, quint32> names = fontLigatures(embeddedIconFont());
    ASSERT_GT(names.size(), 1000);
    for (const char* icon : {"home", "arrow_back", "bookmarks", "storefront", "health_and_safety", "3d_rotation"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(icon))) << icon;
    int checked = 0;
    for (auto it = names.constBegin(); it != names.constEnd(); ++it, ++checked) {
        const QList<quint32> glyphs = shapedGlyphs(it.key());
        ASSERT_EQ(glyphs, QList<quint32>{it.value()}) << it.key().toStdString();
    }
    EXPECT_EQ(checked, names.size());
    for (const char* other : {"explore_outlined", "no_such_icon", "Home", "hom"}) {
        EXPECT_FALSE(names.contains(QString::fromLatin1(other))) << other;
        EXPECT_NE(shapedGlyphs(QString::fromLatin1(other)).size(), 1) << other;
    }
}

quint32 bigEndian(const QByteArray& bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | uchar(bytes.at(at + i));
    return value;
}

// Damaged fonts give no names and never read outside the bytes: cut inside the tables it reads,
// or with every table's offset pointing past the end. A cut after them leaves the names whole.
TEST(FontLigatures, DamagedFontsGiveNoNames) {
    const QByteArray font = embeddedIconFont();
    ASSERT_FALSE(font.isEmpty());
    const int tables = (uchar(font.at(4)) << 8) | uchar(font.at(5));
    qsizetype gsubEnd = 0;
    qsizetype cmapEnd = 0;
    for (int t = 0; t < tables; ++t) {
        const qsizetype record = 12 + 16 * t;
        const qsizetype end = bigEndian(font, record + 8) + bigEndian(font, record + 12);
        if (font.mid(record, 4) == "GSUB")
            gsubEnd = end;
        if (font.mid(record, 4) == "cmap")
            cmapEnd = end;
    }
    ASSERT_GT(gsubEnd, 0);
    ASSERT_GT(cmapEnd, 0);
    for (const qsizetype length : {qsizetype(0), qsizetype(4), qsizetype(12), qsizetype(200), gsubEnd - 1, cmapEnd - 1}) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(fontLigatures(font.left(length)).isEmpty());
    }
    EXPECT_EQ(fontLigatures(font.left(std::max(gsubEnd, cmapEnd))), fontLigatures(font));

    QByteArray moved = font;
    for (int t = 0; t < tables; ++t) {
        const qsizetype offset = 12 + 16 * t + 8;
        const quint32 end = quint32(font.size() - 2);
        for (int b = 0; b < 4; ++b)
            moved[offset + b] = char((end >> (8 * (3 - b))) & 0xff);
    }
    EXPECT_TRUE(fontLigatures(moved).isEmpty());
    EXPECT_TRUE(fontLigatures(QByteArray(4096, '\xff')).isEmpty());
}

} // namespace
} // namespace talevar
