/*
 * Accepting a ShortcutOverride makes Qt deliver the key as an ordinary key press to the focused
 * widget instead of triggering a shortcut.
 */
#include "ui/kit/key_capture.h"

#include <QKeyEvent>

namespace talevar {

bool claimPlainKeyShortcut(QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::NoModifier)
        return false;
    event->accept();
    return true;
}

} // namespace talevar
