#include "ui/kit/material_icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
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

} // namespace

QString materialIconFamily() {
    // Registered under a family of its own: an installed copy of the same font (Debian's also
    // ships it as WOFF2, which is slow to open) would otherwise be matched in its place.
    static const QString family = [] {
        QFile file(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const int id = QFontDatabase::addApplicationFontFromData(withPrivateFamily(file.readAll()));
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

bool hasMaterialGlyph(const QString& name) {
    static QHash<QString, bool> known;
    if (name.isEmpty() || materialIconFamily().isEmpty())
        return false;
    if (const auto it = known.constFind(name); it != known.constEnd())
        return it.value();
    // A name the font knows shapes, through its ligature table, into exactly one glyph.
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
    const bool single = glyphs == 1 && firstGlyph != 0;
    known.insert(name, single);
    return single;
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
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(rect, Qt::AlignCenter, resolveMaterialIconName(name));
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

QIcon materialIcon(const QString& name, const QColor& color, int size) {
    QIcon icon;
    QColor disabled = color;
    disabled.setAlphaF(color.alphaF() * 0.38);
    for (const qreal dpr : {1.0, 2.0}) {
        icon.addPixmap(materialPixmap(name, color, size, dpr), QIcon::Normal);
        icon.addPixmap(materialPixmap(name, disabled, size, dpr), QIcon::Disabled);
    }
    return icon;
}

QLabel* materialIconLabel(const QString& name, const QColor& color, int size, QWidget* parent) {
    auto* label = new QLabel(parent);
    const qreal dpr = parent ? parent->devicePixelRatioF() : 2.0;
    label->setPixmap(materialPixmap(name, color, size, qMax<qreal>(dpr, 1.0)));
    label->setFixedSize(size, size);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

} // namespace talevar
