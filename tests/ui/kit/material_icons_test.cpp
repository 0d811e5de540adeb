#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"

#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace talevar {
namespace {

// Every icon the screens name.
const char* const kScreenIcons[] = {
    "auto_stories", "explore", "health_and_safety", "collections_bookmark", "bookmarks",
    "group", "storefront", "delete", "menu_book", "casino", "arrow_forward", "chevron_right",
    "lock", "lock_outline", "check_circle", "radio_button_unchecked", "castle", "image",
    "landscape", "person", "inventory_2", "military_tech", "check", "call_split", "person_add",
    "close", "shopping_bag", "cloud_off", "refresh", "download", "update", "local_offer",
};

int inkedPixels(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

// The embedded font is registered under a family of its own, and that is the font icons are
// drawn with, even where a copy of the font is installed under its published name.
TEST(MaterialIconsTest, TheEmbeddedFontLoadsUnderItsOwnFamily) {
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf")));
    EXPECT_EQ(materialIconFamily(), QStringLiteral("Talevar Glyphs"));
    EXPECT_EQ(QFontInfo(materialIconFont(24)).family(), QStringLiteral("Talevar Glyphs"));
}

TEST(MaterialIconsTest, EveryIconTheScreensNameIsASingleGlyphWithInk) {
    for (const char* name : kScreenIcons) {
        SCOPED_TRACE(name);
        const QString icon = QString::fromLatin1(name);
        EXPECT_TRUE(hasMaterialGlyph(icon));
        EXPECT_EQ(resolveMaterialIconName(icon), icon);
        // Something is really drawn in the square (even the thinnest chevron has some ink).
        const QImage image = materialPixmap(icon, Qt::white, 24, 1.0).toImage();
        EXPECT_GT(inkedPixels(image), 12);
    }
}

// Icons are drawn from their glyph, shaped once per name; the picture is the one the font's
// own text drawing gives, at every size and in squares of odd and even sides.
TEST(MaterialIconsTest, IconsLandWhereTextDrawingPutsTheGlyph) {
    const auto render = [](bool asText, const QString& name, const QRectF& rect, int pixelSize) {
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (asText) {
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(materialIconFont(pixelSize));
            painter.setPen(Qt::white);
            painter.drawText(rect, Qt::AlignCenter, name);
        } else {
            paintMaterialIcon(painter, rect, name, Qt::white, pixelSize);
        }
        return image;
    };
    for (const char* name : kScreenIcons) {
        for (const int size : {14, 16, 20, 22, 24, 36}) {
            for (const QRectF& rect : {QRectF(0, 0, size, size), QRectF(3, 5, size + 1, size + 3)}) {
                SCOPED_TRACE(testing::Message() << name << " at " << size << " in " << rect.width() << "x" << rect.height());
                const QString icon = QString::fromLatin1(name);
                EXPECT_EQ(render(false, icon, rect, size), render(true, icon, rect, size));
            }
        }
    }
}

TEST(MaterialIconsTest, NamesTheFontLacksFallBackToACloseGlyph) {
    struct Case {
        const char* requested;
        const char* drawn;
    };
    const Case cases[] = {
        {"explore_outlined", "explore"},
        {"health_and_safety_outlined", "health_and_safety"},
        {"lock_rounded", "lock"},
        {"no_such_icon_anywhere", "help_outline"},
        {"", "help_outline"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        EXPECT_FALSE(hasMaterialGlyph(QString::fromLatin1(c.requested)));
        EXPECT_EQ(resolveMaterialIconName(QString::fromLatin1(c.requested)), QString::fromLatin1(c.drawn));
    }
}

// The "Character" entry's outlined shield: the font has only the filled one, so it is drawn
// as an edge with the cross inside filled, where the filled glyph is solid with the cross cut out.
TEST(MaterialIconsTest, TheOutlinedShieldIsDrawnAsAnEdgeWithAFilledCross) {
    ASSERT_TRUE(drawsOutlinedVariant(QStringLiteral("health_and_safety_outlined")));
    EXPECT_FALSE(drawsOutlinedVariant(QStringLiteral("health_and_safety")));
    constexpr int kSize = 96;
    const QImage outlined = materialPixmap(QStringLiteral("health_and_safety_outlined"), Qt::white, kSize, 1.0).toImage();
    const QImage filled = materialPixmap(QStringLiteral("health_and_safety"), Qt::white, kSize, 1.0).toImage();
    const auto at = [](const QImage& image, double x, double y) {
        return qAlpha(image.pixel(int(x * kSize / 24.0), int(y * kSize / 24.0)));
    };
    // On the 24-unit grid: the body between edge and cross, the cross's centre, the shield's left edge.
    const struct {
        const char* where;
        double x, y;
        bool inkedOutlined, inkedFilled;
    } points[] = {
        {"body", 7.0, 15.0, false, true},
        {"cross", 12.0, 11.5, true, false},
        {"edge", 4.6, 9.0, true, true},
        {"outside", 1.0, 1.0, false, false},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(at(outlined, p.x, p.y) > 128, p.inkedOutlined);
        EXPECT_EQ(at(filled, p.x, p.y) > 128, p.inkedFilled);
    }
    EXPECT_LT(inkedPixels(outlined), inkedPixels(filled));
}

TEST(MaterialIconsTest, DisabledIconsAreDimmed) {
    const QIcon icon = materialIcon(QStringLiteral("lock"), ColorRole::Accent, 24);
    const QImage normal = icon.pixmap(24, QIcon::Normal).toImage();
    const QImage disabled = icon.pixmap(24, QIcon::Disabled).toImage();
    int normalAlpha = 0;
    int disabledAlpha = 0;
    for (int y = 0; y < normal.height(); ++y) {
        for (int x = 0; x < normal.width(); ++x) {
            normalAlpha = std::max(normalAlpha, qAlpha(normal.pixel(x, y)));
            disabledAlpha = std::max(disabledAlpha, qAlpha(disabled.pixel(x, y)));
        }
    }
    EXPECT_EQ(normalAlpha, 255);
    EXPECT_LT(disabledAlpha, 120);
}

TEST(MaterialIconsTest, IconsAreDrawnAtTheAskedDensityUpToTwiceTheirSize) {
    const QIcon icon = materialIcon(QStringLiteral("lock"), ColorRole::Accent, 24);
    for (const qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        const QPixmap pixmap = icon.pixmap(QSize(24, 24), dpr);
        EXPECT_EQ(pixmap.size(), QSize(24, 24) * dpr);
        EXPECT_EQ(pixmap.devicePixelRatio(), dpr);
        // Drawn at that density rather than scaled up: the glyph has fully solid ink.
        const QImage image = pixmap.toImage();
        int solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                solid += qAlpha(image.pixel(x, y)) == 255;
        }
        EXPECT_GT(solid, image.width() * image.height() / 8);
    }
    EXPECT_EQ(icon.actualSize(QSize(100, 100)), QSize(48, 48));
    EXPECT_EQ(icon.actualSize(QSize(16, 20)), QSize(16, 16));
}

TEST(ThemeTest, StoryTextAsksForGeorgiaAndGetsAnInstalledSerif) {
    const QFont story = theme::storyFont();
    ASSERT_FALSE(story.families().isEmpty());
    EXPECT_EQ(story.families().first(), QStringLiteral("Georgia"));
    const QString resolved = QFontInfo(story).family();
    EXPECT_EQ(resolved, theme::storyFontFamily());
    EXPECT_NE(QFontInfo(story).styleHint(), QFont::SansSerif);
    EXPECT_TRUE(resolved.contains(QStringLiteral("Serif")) || resolved == QStringLiteral("Georgia") ||
                resolved == QStringLiteral("Gelasio") || resolved == QStringLiteral("Caladea"))
        << resolved.toStdString();
}

} // namespace
} // namespace talevar
