#pragma once

class QEvent;

namespace talevar {

// For overlays that own the keyboard (sheets, the dice dialog): accepts a ShortcutOverride
// for a plain key (digits, Enter, Space, Escape; Shift and keypad allowed) so the window's
// shortcuts for it stay quiet behind the overlay. Ctrl/Alt combinations pass on.
// Returns true when the event was claimed.
bool claimPlainKeyShortcut(QEvent* event);

} // namespace talevar
