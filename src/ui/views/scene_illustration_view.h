#pragma once

#include "ui/widgets/dynamic_asset_image.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace talevar {

class AppContext;
class GradientShade;

// The caption of a scene picture that cannot be shown: the file name without ".jpg", with
// "_" as spaces, upper-cased ("…/dusty_hall.jpg" -> "DUSTY HALL").
QString sceneCaption(const QString& illustrationPath);

// The scene picture of the current node (GameState.illustrationAsset), covering the whole
// view. A new picture fades in over the old one in 600 ms; a picture that cannot be shown
// gives way to a dark panel with a castle, the caption and "SCENE VISUAL OFFLINE"; without
// a picture the view shows a placeholder icon. A gradient along the bottom edge melts the
// picture into the page.
class SceneIllustrationView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 600;

    explicit SceneIllustrationView(AppContext& ctx, QWidget* parent = nullptr);

    // The picture layer on top (the one fading in or shown), or nullptr without a picture.
    DynamicAssetImage* currentImage() const { return m_current; }
    QString shownPath() const { return m_path; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void showPath(const QString& path);

    AppContext& m_ctx;
    QString m_path;
    bool m_synced = false;
    QWidget* m_placeholder = nullptr;
    QPointer<DynamicAssetImage> m_current;
    GradientShade* m_shade = nullptr;
};

} // namespace talevar
