#pragma once

#include <QPointer>
#include <QWidget>

namespace talevar {

// A modal layer over the whole of a top-level window, the base of the sheets and the in-window
// dialogs. It is a child of the window, covers it and follows its size, dims what lies under it
// with the scrim, keeps Tab among the controls of its focus scope and plain keys away from the
// window's shortcuts while it is open, and gives the focus back to where it was when it closes.
// Keys it does not use never reach the screen underneath.
class WindowOverlay : public QWidget {
    Q_OBJECT
public:
    ~WindowOverlay() override;

    // True once the overlay has begun to close: it then lets clicks and keys through.
    bool isClosing() const { return m_closing; }

protected:
    // Becomes a child of context's window, covering it, and remembers the focused widget.
    // context must not be null. The overlay stays hidden until open().
    explicit WindowOverlay(QWidget* context);

    // Shows the overlay above everything else in the window.
    void open();
    // The part whose controls Tab cycles through (the whole overlay until set). A click that
    // lands outside it is a click on the scrim.
    void setFocusScope(QWidget* scope) { m_focusScope = scope; }
    QWidget* focusScope() const { return m_focusScope ? m_focusScope : const_cast<WindowOverlay*>(this); }
    // How much of the scrim shows, from 0 (none) to 1 (all of it).
    void setScrimOpacity(qreal opacity);
    // Marks the overlay as closing and gives the focus back: to the widget that had it when the
    // overlay opened, while that is still shown, else nowhere. Later calls do nothing.
    void beginClosing();

    // Called after the overlay has followed a change of its window's size.
    virtual void windowResized() {}
    // A click (press and release) on the scrim around the focus scope, while open.
    virtual void scrimClicked() {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    bool onScrim(const QPoint& position) const;

    QPointer<QWidget> m_previousFocus;
    QPointer<QWidget> m_focusScope;
    qreal m_scrimOpacity = 1.0;
    bool m_pressOnScrim = false;
    bool m_closing = false;
};

} // namespace talevar
