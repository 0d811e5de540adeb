#include "ui/kit/material_icons.h"

#include "ui/kit/font_ligatures.h"
#include "ui/kit/theme.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTextLayout>

namespace talevar {

namespace {

const QString kUnknownIcon = QStringLiteral("help_outline");

// The family the font is published under and the one the application registers it as: the
// same length, so the font file keeps every offset.
const QByteArray kPublishedFamily = QByteArrayLiteral("Material Icons");
const QByteArray kPrivateFamily = QByteArrayLiteral("Talevar Glyphs");

quint32 bigEndian(const QByteArray& bytes, qsizetype at, int size) {
    quint32 value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | static_cast<uchar>(bytes.at(at + i));
    return value;
}

QByteArray utf16BigEndian(const QByteArray& latin1) {
    QByteArray wide;
    for (const char c : latin1)
        wide.append('\0').append(c);
    return wide;
}

// The font with its family renamed in every record of its name table. Malformed tables are
// left as they are (the font then keeps its published name).
QByteArray withPrivateFamily(QByteArray font) {
    if (font.size() < 12)
        return font;
    const quint32 tables = bigEndian(font, 4, 2);
    for (quint32 t = 0; t < tables; ++t) {
        const qsizetype record = 12 + 16 * static_cast<qsizetype>(t);
        if (record + 16 > font.size())
            return font;
        if (font.mid(record, 4) != "name")
            continue;
        const qsizetype table = bigEndian(font, record + 8, 4);
        const qsizetype tableEnd = table + bigEndian(font, record + 12, 4);
        if (table + 6 > tableEnd || tableEnd > font.size())
            return font;
        const quint32 count = bigEndian(font, table + 2, 2);
        const qsizetype strings = table + bigEndian(font, table + 4, 2);
        for (quint32 i = 0; i < count; ++i) {
            const qsizetype entry = table + 6 + 12 * static_cast<qsizetype>(i);
            if (entry + 12 > tableEnd)
                break;
            const qsizetype length = bigEndian(font, entry + 8, 2);
            const qsizetype at = strings + bigEndian(font, entry + 10, 2);
            if (at + length > tableEnd)
                continue;
            // Macintosh names (platform 1) are single bytes, the others UTF-16 big-endian.
            const bool macintosh = bigEndian(font, entry, 2) == 1;
            QByteArray text = font.mid(at, length);
            text.replace(macintosh ? kPublishedFamily : utf16BigEndian(kPublishedFamily),
                         macintosh ? kPrivateFamily : utf16BigEndian(kPrivateFamily));
            font.replace(at, length, text);
        }
        return font;
    }
    return font;
}

// Outlined variants the font lacks whose filled glyph is one solid body with details cut out
// of it, mapped to that filled glyph.
const QHash<QString, QString>& drawnOutlines() {
    static const QHash<QString, QString> outlines = {
        {QStringLiteral("health_and_safety_outlined"), QStringLiteral("health_and_safety")},
    };
    return outlines;
}

quint32 materialGlyph(const QString& name);
QRawFont materialRawFont(int pixelSize);

// Where a glyph's origin goes for it to sit as drawText(rect, Qt::AlignCenter, name) puts it:
// centred on its advance and on the line's height.
QPointF centredGlyphOrigin(const QRawFont& font, quint32 glyph, const QRectF& rect) {
    const QList<QPointF> advances = font.advancesForGlyphIndexes(QList<quint32>{glyph});
    const qreal advance = advances.isEmpty() ? 0.0 : advances.first().x();
    return {rect.center().x() - advance / 2.0, rect.center().y() - (font.ascent() + font.descent()) / 2.0 + font.ascent()};
}

// The filled glyph's shape, placed as drawText(rect, Qt::AlignCenter, name) places it.
QPainterPath glyphPath(const QString& name, const QRectF& rect, int pixelSize) {
    const quint32 glyph = materialGlyph(name);
    const QRawFont font = glyph == 0 ? QRawFont() : materialRawFont(pixelSize);
    if (!font.isValid())
        return {};
    return font.pathForGlyph(glyph).translated(centredGlyphOrigin(font, glyph, rect));
}

// The outlined look of a filled glyph: contours at an even depth make the body, drawn as an
// edge 2/24 of the icon wide along its inside; contours inside them (the cut-out details) are
// filled.
QPainterPath outlinedGlyphPath(const QString& filledName, const QRectF& rect, int pixelSize) {
    const QList<QPolygonF> contours = glyphPath(filledName, rect, pixelSize).toSubpathPolygons();
    QPainterPath body;
    QPainterPath details;
    for (qsizetype i = 0; i < contours.size(); ++i) {
        int depth = 0;
        for (qsizetype j = 0; j < contours.size(); ++j) {
            if (j != i && !contours.at(i).isEmpty() && contours.at(j).containsPoint(contours.at(i).first(), Qt::OddEvenFill))
                ++depth;
        }
        QPainterPath contour;
        contour.addPolygon(contours.at(i));
        contour.closeSubpath();
        (depth % 2 == 0 ? body : details).addPath(contour);
    }
    QPainterPathStroker stroker;
    stroker.setWidth(pixelSize * 4.0 / 24.0); // half of it falls inside the body
    stroker.setJoinStyle(Qt::MiterJoin);
    const QPainterPath edge = stroker.createStroke(body).intersected(body);
    return edge.united(details);
}

} // namespace

bool drawsOutlinedVariant(const QString& name) {
    return drawnOutlines().contains(name) && hasMaterialGlyph(drawnOutlines().value(name));
}

namespace {

// The embedded font's bytes under the private family; read once, on whichever thread asks first.
const QByteArray& privateFontBytes() {
    static const QByteArray bytes = [] {
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        return file.open(QIODevice::ReadOnly) ? withPrivateFamily(file.readAll()) : QByteArray();
    }();
    return bytes;
}

// Each icon's name with its glyph, read from the font's ligature table: shaping the first name
// through the font engine would cost the first window several milliseconds.
const QHash<QString, quint32>& ligatureGlyphs() {
    static const QHash<QString, quint32> glyphs = fontLigatures(privateFontBytes());
    return glyphs;
}

} // namespace

void readMaterialIconFontAhead() {
    ligatureGlyphs();
}

QString materialIconFamily() {
    // Registered under a family of its own: an installed copy of the same font (Debian's also
    // ships it as WOFF2, which is slow to open) would otherwise be matched in its place.
    static const QString family = [] {
        const QByteArray& bytes = privateFontBytes();
        if (bytes.isEmpty())
            return QString();
        const int id = QFontDatabase::addApplicationFontFromData(bytes);
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

QFont materialIconFont(int pixelSize) {
    QFont f(materialIconFamily());
    f.setPixelSize(qMax(1, pixelSize));
    f.setKerning(false);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

namespace {

// The icon font at a pixel size, made straight from the embedded bytes. Registering the font
// with the system's font configuration would have it scan every glyph of the font, which
// costs the first window several milliseconds; drawing a known glyph needs none of that.
// Each thread keeps its own copies, since a font engine is not shared between threads.
QRawFont materialRawFont(int pixelSize) {
    thread_local QRawFont base;
    thread_local QHash<int, QRawFont> bySize;
    if (const auto it = bySize.constFind(pixelSize); it != bySize.constEnd())
        return it.value();
    if (!base.isValid()) {
        if (privateFontBytes().isEmpty())
            return {};
        base = QRawFont(privateFontBytes(), pixelSize);
        if (!base.isValid())
            return {};
    }
    QRawFont sized = base;
    sized.setPixelSize(pixelSize);
    bySize.insert(pixelSize, sized);
    return sized;
}

// The glyph a name shapes into through the font's ligature table; 0 when the name is not
// exactly one glyph of the font. Looked up in the table read from the font; shaped, once per
// name, only where that table could not be read. Every size uses the same glyph.
quint32 materialGlyph(const QString& name) {
    static QHash<QString, quint32> known;
    if (name.isEmpty())
        return 0;
    if (!ligatureGlyphs().isEmpty())
        return ligatureGlyphs().value(name, 0);
    if (materialIconFamily().isEmpty())
        return 0;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return it.value();
    QTextLayout layout(name, materialIconFont(24));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    quint32 firstGlyph = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (glyphs == 0 && !run.glyphIndexes().isEmpty())
            firstGlyph = run.glyphIndexes().first();
        glyphs += run.glyphIndexes().size();
    }
    const quint32 glyph = glyphs == 1 ? firstGlyph : 0;
    known.insert(name, glyph);
    return glyph;
}

} // namespace

bool hasMaterialGlyph(const QString& name) {
    return materialGlyph(name) != 0;
}

QString resolveMaterialIconName(const QString& name) {
    if (hasMaterialGlyph(name))
        return name;
    // The font carries only the filled set, so a style variant falls back to the filled glyph.
    for (const QString& suffix : {QStringLiteral("_outlined"), QStringLiteral("_rounded"),
                                  QStringLiteral("_sharp")}) {
        if (name.endsWith(suffix)) {
            const QString filled = name.left(name.size() - suffix.size());
            if (hasMaterialGlyph(filled))
                return filled;
        }
    }
    return kUnknownIcon;
}

void paintMaterialIcon(QPainter& painter, const QRectF& rect, const QString& name,
                       const QColor& color, int pixelSize) {
    painter.save();
    if (drawsOutlinedVariant(name)) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(outlinedGlyphPath(drawnOutlines().value(name), rect, pixelSize), color);
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    const QString drawn = resolveMaterialIconName(name);
    const quint32 glyph = materialGlyph(drawn);
    const QRawFont raw = glyph == 0 ? QRawFont() : materialRawFont(pixelSize);
    if (glyph == 0 || !raw.isValid()) {
        painter.setFont(materialIconFont(pixelSize));
        painter.drawText(rect, Qt::AlignCenter, drawn);
        painter.restore();
        return;
    }
    // The glyph where drawText(rect, Qt::AlignCenter, name) puts it, without shaping the name
    // again: each size of the font would build its own copy of the large ligature table.
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes({glyph});
    run.setPositions({QPointF(0, 0)});
    painter.drawGlyphRun(centredGlyphOrigin(raw, glyph, rect), run);
    painter.restore();
}

QPixmap materialPixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio) {
    const qreal dpr = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const int logical = qMax(1, size);
    QPixmap pixmap(QSize(logical, logical) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintMaterialIcon(painter, QRectF(0, 0, logical, logical), name, color, logical);
    return pixmap;
}

namespace {

// Draws the glyph at the size and in the mode the icon is asked for, when first asked: a
// button needs one of them, and each drawing shapes and rasterises the glyph anew.
class MaterialIconEngine final : public QIconEngine {
public:
    MaterialIconEngine(const QString& name, RoleColor color, int size)
        : m_name(name), m_color(color), m_size(qMax(1, size)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        paintMaterialIcon(*painter, rect, m_name, colorFor(mode), qMin(rect.width(), rect.height()));
    }

    // Up to twice the icon's size, so high-density screens get their own drawing.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = qMin(qMin(size.width(), size.height()), 2 * m_size);
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const int side = actualSize(size, mode, state).width();
        if (side <= 0)
            return {};
        // Drawn in another palette's colours: draw anew.
        const QColor color = colorFor(mode);
        if (theme::color(m_color) != m_drawnIn) {
            m_drawn.clear();
            m_drawnIn = theme::color(m_color);
        }
        const QString key = QStringLiteral("%1/%2").arg(side).arg(int(mode));
        if (const auto it = m_drawn.constFind(key); it != m_drawn.constEnd())
            return it.value();
        const QPixmap drawn = materialPixmap(m_name, color, side, 1.0);
        m_drawn.insert(key, drawn);
        return drawn;
    }

    QIconEngine* clone() const override { return new MaterialIconEngine(*this); }
    QString key() const override { return QStringLiteral("TalevarMaterialIcon"); }
    QString iconName() override { return m_name; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {QSize(m_size, m_size), QSize(2 * m_size, 2 * m_size)};
    }

private:
    QColor colorFor(QIcon::Mode mode) const {
        const QColor color = theme::color(m_color);
        if (mode != QIcon::Disabled)
            return color;
        QColor disabled = color;
        disabled.setAlphaF(color.alphaF() * 0.38);
        return disabled;
    }

    QString m_name;
    RoleColor m_color;
    int m_size;
    QHash<QString, QPixmap> m_drawn;
    QColor m_drawnIn; // the role's colour when m_drawn was drawn
};

} // namespace

QIcon materialIcon(const QString& name, RoleColor color, int size) {
    return QIcon(new MaterialIconEngine(name, color, size));
}

QLabel* materialIconLabel(const QString& name, RoleColor color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    const qreal dpr = parent ? parent->devicePixelRatioF() : 2.0;
    theme::bindColors(label, [label, name, color, size, dpr] {
        label->setPixmap(materialPixmap(name, theme::color(color), size, qMax<qreal>(dpr, 1.0)));
    });
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace talevar
