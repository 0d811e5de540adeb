/*
 * Lets a QLabel present a text to screen readers that can differ from the one it draws. The text
 * lives in a dynamic property on the label, whose presence also marks the label as spoken.
 * makeSpokenText installs the factory and sets the mark, the factory gives marked labels a
 * SpokenTextAccessible, and that object reads the property through spokenText on each request.
 * setSpokenText replaces the text and announces the change.
 */
#include "ui/kit/spoken_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QVariant>

namespace talevar {

namespace {

constexpr char kSpokenTextProperty[] = "talevarSpokenText";

// A marked label as a screen reader sees it: static text with the text interface. It has no
// selection and no caret of its own; a screen reader's caret browsing keeps its own.
class SpokenTextAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SpokenTextAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result is a void pointer, so the cast to the text interface must happen here: as the
        // second base class it lies at a different address from this.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            // An accessible name set on the label wins over the spoken text.
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? plain() : name;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }

    // The text interface.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = plain();
        // Out-of-range offsets are clamped and a negative end means the end of the text. For
        // "Hello", (1, -1) gives "ello", while (7, 3) becomes (5, 5) and gives an empty string.
        startOffset = qBound(0, startOffset, int(all.size()));
        endOffset = endOffset < 0 ? int(all.size()) : qBound(startOffset, endOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(plain().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    // Reports the whole text as a single run without attributes.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QString plain() const { return spokenText(static_cast<const QLabel*>(widget())); }
};

// Returning null for other objects lets Qt go on to its other factories.
QAccessibleInterface* spokenTextFactory(const QString&, QObject* object) {
    auto* label = qobject_cast<QLabel*>(object);
    if (label && label->property(kSpokenTextProperty).isValid())
        return new SpokenTextAccessible(label);
    return nullptr;
}

} // namespace

void makeSpokenText(QLabel* label, const QString& plainText) {
    // The static initialiser runs once, so the factory is installed a single time however many
    // labels are marked.
    static const bool installed = [] {
        QAccessible::installFactory(spokenTextFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (!label)
        return;
    // Must precede the query below, since the factory recognises a label by this property.
    label->setProperty(kSpokenTextProperty, plainText);
    // Setting a label's text or name may have made its plain interface already, to send the
    // change: it is replaced, while no screen reader can have seen the new label yet.
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    // Qt caches the interface it made for an object; deleting a plain one makes the next query go
    // through the factory again.
    if (made && !dynamic_cast<SpokenTextAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

void setSpokenText(QLabel* label, const QString& plainText) {
    if (!label)
        return;
    // Read before the property is overwritten, because the update event needs the old text.
    const QString before = spokenText(label);
    // An unmarked label goes on even when the texts are equal, so that it gets its mark.
    if (before == plainText && label->property(kSpokenTextProperty).isValid())
        return;
    label->setProperty(kSpokenTextProperty, plainText);
    if (!QAccessible::isActive())
        return;
    QAccessibleTextUpdateEvent event(label, 0, before, plainText);
    QAccessible::updateAccessibility(&event);
}

QString spokenText(const QLabel* label) {
    if (!label)
        return {};
    const QVariant kept = label->property(kSpokenTextProperty);
    // Validity is tested rather than emptiness: a label marked with an empty text stays empty and
    // does not fall back to the drawn text. Once marked, a later setText() on the label does not
    // alter what is spoken.
    return kept.isValid() ? kept.toString() : label->text();
}

} // namespace talevar
