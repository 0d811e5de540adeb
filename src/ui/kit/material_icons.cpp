#include "ui/kit/material_icons.h"

#include <QFontDatabase>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>

namespace talevar {

namespace {

const QString kUnknownIcon = QStringLiteral("help_outline");

} // namespace

QString materialIconFamily() {
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/MaterialIcons-Regular.ttf"));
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
