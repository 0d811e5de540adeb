/*
 * Keeps pages in a stacked widget where the highest index is the top page and index 0 the first.
 * Every change of page follows the same order: the new current page is set, focusTop moves the
 * keyboard into it, and only then is topChanged emitted, so listeners see the finished state.
 * Pages leave through removePage, which defers their deletion. The static lookups let content find
 * its stack from the widget tree.
 */
#include "ui/widgets/page_stack.h"

#include <QKeySequence>
#include <QShortcut>

namespace talevar {

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("pageStack"));
    // Scoped to the stack so that Escape in a sheet or dialog over it closes that instead.
    auto* back = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    back->setContext(Qt::WidgetWithChildrenShortcut);
    back->setWhatsThis(QStringLiteral("Go back a page"));
    connect(back, &QShortcut::activated, this, [this] { pop(); });
}

void PageStack::push(QWidget* page) {
    if (!page)
        return;
    setCurrentIndex(addWidget(page));
    focusTop();
    emit topChanged(page);
}

bool PageStack::pop() {
    if (!canPop())
        return false;
    removePage(currentWidget());
    // Names the new top explicitly instead of relying on the page the stacked widget picks after a
    // removal.
    setCurrentIndex(count() - 1);
    focusTop();
    emit topChanged(currentWidget());
    return true;
}

void PageStack::popToFirst() {
    if (!canPop())
        return;
    // Takes pages from the end, so index 0 is never touched; topChanged is emitted once, not for
    // each page.
    while (canPop())
        removePage(widget(count() - 1));
    setCurrentIndex(0);
    focusTop();
    emit topChanged(currentWidget());
}

void PageStack::replaceTop(QWidget* page) {
    if (!page)
        return;
    QWidget* old = currentWidget();
    // The new page is shown before the old one goes, so the stack is never empty in between. On an
    // empty stack old is null and this acts like push.
    setCurrentIndex(addWidget(page));
    if (old)
        removePage(old);
    focusTop();
    emit topChanged(page);
}

void PageStack::returnWith(QWidget* page) {
    if (!page)
        return;
    if (!canPop()) {
        replaceTop(page);
        return;
    }
    QWidget* top = currentWidget();
    QWidget* below = widget(count() - 2);
    const int at = indexOf(below);
    // With pages A, B, C and a new page D, D goes in at B's index, giving A, D, B, C. Removing C
    // and B then leaves A, D, with D already current.
    insertWidget(at, page);
    setCurrentWidget(page);
    removePage(top);
    removePage(below);
    focusTop();
    emit topChanged(page);
}

PageStack* PageStack::of(const QWidget* widget) {
    // The walk begins at the parent, so a stack passed in does not find itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* stack = qobject_cast<PageStack*>(w))
            return stack;
    }
    return nullptr;
}

PageStack* PageStack::inWindow(const QWidget* widget) {
    if (!widget)
        return nullptr;
    if (PageStack* own = of(widget))
        return own;
    QWidget* window = widget->window();
    if (auto* stack = qobject_cast<PageStack*>(window))
        return stack;
    return window->findChild<PageStack*>();
}

void PageStack::focusInEvent(QFocusEvent* event) {
    QStackedWidget::focusInEvent(event);
    focusTop();
}

void PageStack::removePage(QWidget* page) {
    // Takes the page out of the stack's list only; it stays a child widget, so it is hidden until
    // the deferred deletion runs.
    removeWidget(page);
    page->hide();
    // Later: the page may be the one whose handler asked for the pop.
    page->deleteLater();
}

void PageStack::focusTop() {
    QWidget* page = currentWidget();
    if (!page)
        return;
    // The first widget of the page that Tab would reach, so the keyboard keeps working.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w))
            break;
        // Visibility is asked relative to the page, so this also works before the window itself is
        // shown.
        if (w->isVisibleTo(page) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    page->setFocus(Qt::OtherFocusReason);
}

} // namespace talevar
