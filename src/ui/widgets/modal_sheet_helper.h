#pragma once

#include "ui/kit/modal_sheet.h"

class QWidget;

namespace talevar {

// The one way screens open a bottom sheet. Shows child in a ModalSheet over context's
// window and returns at once; the sheet's closed(result) signal delivers what it closed
// with (an invalid QVariant when dismissed). Content closes its sheet with a result
// through ModalSheet::of(this)->finish(value).
//
// The sheet owns child and is owned by the window. A null context opens nothing: child
// is deleted and nullptr returned.
ModalSheet* showTalevarModalSheet(QWidget* context, QWidget* child);

} // namespace talevar
