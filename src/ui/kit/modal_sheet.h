#pragma once

#include "ui/kit/window_overlay.h"

#include <QVariant>

class QScrollArea;
class QVariantAnimation;

namespace talevar {

namespace detail {
class ModalSheetSurface;
}

// A modal bottom sheet: a dimming scrim over the whole top-level window and, at its bottom
// centre, a dark surface with rounded top corners, a drag handle and the caller's content.
// The sheet is a child of the window and owns the content; it deletes itself once closed.
// Open sheets through showTalevarModalSheet() (widgets/modal_sheet_helper.h).
//
// Height: the content's heightForWidth() at the sheet's width (its sizeHint() height when it
// has none) plus the handle, at most sheetMaxHeightFactor of the window's height; content
// taller than that scrolls inside. Content that scrolls reports the height of all it holds
// (heightToShowAll() gives it for a scroll area), so the sheet grows with it up to the bound.
//
// Closing: finish(result) from the content, or without a result by a click on the scrim,
// a click on the surface or handle that no control inside takes, a drag down, or Escape.
// closed() is emitted once per sheet when it closes that way; a sheet destroyed together
// with its window emits nothing.
class ModalSheet : public WindowOverlay {
    Q_OBJECT
public:
    // Opens at once over the window of context, which must not be null (the helper
    // showTalevarModalSheet() checks). Takes ownership of content.
    ModalSheet(QWidget* context, QWidget* content);
    ~ModalSheet() override;

    QWidget* content() const { return m_content; }
    // The surface (rounded panel) that holds the drag handle and the content.
    QWidget* surface() const { return m_surface; }
    // The geometry the surface takes when fully open, in this widget's coordinates.
    QRect restingSurfaceGeometry() const;

    // The height scroll needs to show all of its widget without scrolling when it is width
    // wide, frame included: what a sheet's content asks for so the sheet grows to fit it.
    static int heightToShowAll(const QScrollArea* scroll, int width);

    // The sheet that holds widget (walking up its parents), or nullptr.
    static ModalSheet* of(const QWidget* widget);
    // The topmost open sheet over widget's window, or nullptr when none is open.
    static ModalSheet* topSheet(const QWidget* widget);

public slots:
    // Closes the sheet with a result. Later calls are ignored.
    void finish(const QVariant& result);
    // Closes the sheet without a result.
    void dismiss() { finish(QVariant()); }

signals:
    // The sheet closed; result is invalid (QVariant()) when it was dismissed.
    void closed(const QVariant& result);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void windowResized() override;
    void scrimClicked() override { dismiss(); }

private:
    friend class detail::ModalSheetSurface;

    void layoutSurface();
    void setOpenProgress(qreal progress);
    // Surface drags (from ModalSheetSurface): offset is how far it is pulled down.
    void dragSurface(int offset);
    void releaseSurface(int offset, bool wasTap);

    QWidget* m_surface = nullptr;
    QWidget* m_content = nullptr;
    QVariantAnimation* m_animation = nullptr;
    qreal m_openProgress = 0.0;
    int m_dragOffset = 0;
};

} // namespace talevar
