#pragma once

#include <QStackedWidget>

namespace talevar {

// The page navigation stack of the campaign library: full-window pages pushed on top of one
// another (library -> character selection), with the first page staying at the bottom. The stack owns its pages; popped pages are deleted later,
// so a page may pop itself from its own click handler.
//
// The main window hosts the library as the first page:
//     auto* stack = new PageStack(parent);
//     stack->push(new CampaignSelectorView(ctx, character, stack));
// Escape pops the top page while the focus is inside the stack (never the first page).
class PageStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit PageStack(QWidget* parent = nullptr);

    // Adds page on top, shows it and moves the keyboard focus into it.
    void push(QWidget* page);
    // Removes the top page unless it is the first one. False when nothing was popped.
    bool pop();
    // Removes every page above the first one.
    void popToFirst();
    // Puts page in place of the top page (the first page too, when it is the only one).
    void replaceTop(QWidget* page);
    // Goes back one page and puts page in place of the page gone back to, so a page that
    // hands a result back (a chosen character) refreshes the page below instead of piling
    // a new one on top. With one page only, the same as replaceTop.
    void returnWith(QWidget* page);

    int depth() const { return count(); }
    bool canPop() const { return count() > 1; }
    QWidget* top() const { return currentWidget(); }

    // The stack holding widget (walking up its parents), or nullptr.
    static PageStack* of(const QWidget* widget);
    // The page stack of widget's window, for content that lives outside the stack
    // (modal sheets); nullptr when the window has none.
    static PageStack* inWindow(const QWidget* widget);

signals:
    // The top page changed (push, pop or replace).
    void topChanged(QWidget* page);

protected:
    // Focus given to the stack goes on to its top page's first control.
    void focusInEvent(QFocusEvent* event) override;

private:
    void removePage(QWidget* page);
    void focusTop();
};

} // namespace talevar
