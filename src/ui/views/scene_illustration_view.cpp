/*
 * Shows the illustration named by the game state as a stack of child widgets: a placeholder icon
 * at the bottom, one or two picture layers above it, and a gradient on top. sync() runs at
 * construction and at every stateChanged, and hands a path to showPath() only when it differs from
 * the last one. showPath() drops outdated layers, adds the new picture and fades it in over the
 * previous one, which the end of the fade deletes. m_current follows the top layer and becomes
 * null by itself when that layer is deleted.
 */
#include "ui/views/scene_illustration_view.h"

#include "core/models/game_state.h"
#include "core/state/app_context.h"
#include "core/state/game_controller.h"
#include "ui/kit/material_icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/dynamic_asset_image.h"
#include "ui/widgets/gradient_shade.h"
#include "ui/widgets/icon_fallback.h"
#include "ui/widgets/text_label.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace talevar {

namespace {

// Share of the view's height that the bottom gradient covers.
constexpr double kShadeShare = 0.3;

// Stands in for a scene picture that cannot be shown.
QWidget* makeSceneFallback(const QString& path) {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("sceneFallback"));
    panel->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height, which centres the block
    // vertically.
    column->addStretch(1);
    column->addWidget(materialIconLabel(QStringLiteral("castle"), ColorRole::Accent, 64, panel), 0, Qt::AlignHCenter);
    column->addSpacing(4);
    auto* caption = makeCentredTextLabel(sceneCaption(path), theme::uiFont(theme::fontSizeTitle, QFont::Bold), ColorRole::Accent, panel);
    caption->setObjectName(QStringLiteral("sceneFallbackCaption"));
    column->addWidget(caption);
    auto* offline = makeCentredTextLabel(QStringLiteral("SCENE VISUAL OFFLINE"), theme::capsFont(theme::fontSizeSmall, QFont::DemiBold),
                              ColorRole::TextMuted, panel);
    offline->setObjectName(QStringLiteral("sceneFallbackNote"));
    column->addWidget(offline);
    column->addStretch(1);
    return panel;
}

} // namespace

// Without a slash lastIndexOf() gives -1, so the name starts at 0 and the whole string is used.
// Only a lower-case ".jpg" is removed: "art/old_mill.png" becomes "OLD MILL.PNG".
QString sceneCaption(const QString& illustrationPath) {
    QString name = illustrationPath.mid(illustrationPath.lastIndexOf(QLatin1Char('/')) + 1);
    name.remove(QStringLiteral(".jpg"));
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    return name.toUpper();
}

SceneIllustrationView::SceneIllustrationView(AppContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
    setObjectName(QStringLiteral("sceneIllustrationView"));
    // Tells Qt not to clear the background first, so paintEvent() has to fill the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);

    m_placeholder = makeIconFallback(QStringLiteral("image"), 96, ColorRole::Background);
    m_placeholder->setParent(this);
    m_placeholder->setObjectName(QStringLiteral("scenePlaceholder"));
    keepFillingParent(m_placeholder);

    // Both stops use the background's own colour, from fully transparent to opaque, so the picture
    // ends in exactly the colour around it.
    m_shade = new GradientShade(Qt::Vertical,
                                {{0.0, RoleColor::withAlpha(ColorRole::Background, 0)}, {1.0, ColorRole::Background}}, this);
    m_shade->setObjectName(QStringLiteral("sceneShade"));

    connect(&m_ctx.gameControllerProvider(), &GameController::stateChanged, this, &SceneIllustrationView::sync);
    sync();
}

void SceneIllustrationView::sync() {
    const QString path = m_ctx.gameControllerProvider().state().illustrationAsset;
    // Most of the state can change without a new picture, and showing the same path again would
    // restart the fade. m_synced lets the first call through even when the path is empty and so
    // equals the initial m_path.
    if (m_synced && path == m_path)
        return;
    m_synced = true;
    showPath(path);
}

void SceneIllustrationView::showPath(const QString& path) {
    m_path = path;
    DynamicAssetImage* previous = m_current;
    // Only the picture on top stays to fade from; older layers of quick changes go now.
    for (DynamicAssetImage* layer : findChildren<DynamicAssetImage*>(Qt::FindDirectChildrenOnly)) {
        // If C arrives while B still fades in over A, A is deleted here and B becomes the layer
        // that C fades over.
        if (layer != previous)
            delete layer;
    }
    if (path.isEmpty()) {
        // m_current is a QPointer, so this also sets it to null and the next picture appears
        // without a fade.
        delete previous;
        m_placeholder->show();
        return;
    }
    m_placeholder->hide();

    auto* image = new DynamicAssetImage(m_ctx.assetBundle(), nullptr, this);
    image->setObjectName(QStringLiteral("sceneImage"));
    // Set before the path, so the fallback is already in place when the picture is asked for.
    image->setFallback(makeSceneFallback(path));
    image->setAssetPath(path);
    keepFillingParent(image);
    // A child added to a visible parent stays hidden until it is shown. It also lands on top of
    // its siblings, so the gradient is raised again below.
    image->show();
    m_shade->raise();
    m_current = image;
    if (!previous)
        return;

    // The new picture fades in over the old one, which goes once it is covered.
    auto* effect = new QGraphicsOpacityEffect(image);
    // Starts invisible, so the new picture does not flash at full strength before the first step
    // of the animation.
    effect->setOpacity(0.0);
    image->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(image);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, effect,
            [effect](const QVariant& value) { effect->setOpacity(value.toReal()); });
    // The old layer may be deleted by a further change before this fade ends; the guarded pointer
    // is then null and the delete does nothing.
    QPointer<DynamicAssetImage> old(previous);
    connect(fade, &QVariantAnimation::finished, image, [image, old] {
        // Removing the effect deletes it and lets the picture paint directly again. The animation
        // is a child of the image, so deleting the image in mid-fade ends the fade too.
        image->setGraphicsEffect(nullptr);
        delete old.data();
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void SceneIllustrationView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rounded down, with the top measured from the bottom edge so that no gap is left: a height of
    // 505 gives a shade of 151 starting at 354.
    const int shadeHeight = static_cast<int>(height() * kShadeShare);
    m_shade->setGeometry(0, height() - shadeHeight, width(), shadeHeight);
}

void SceneIllustrationView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), theme::color(ColorRole::Background));
}

} // namespace talevar
