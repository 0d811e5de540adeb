/*
 * Opens a sheet over a context widget, or deletes the content without one.
 */
#include "ui/widgets/modal_sheet_helper.h"

#include <QWidget>

namespace talevar {

ModalSheet* showTalevarModalSheet(QWidget* context, QWidget* child) {
    if (!context) {
        delete child;
        return nullptr;
    }
    return new ModalSheet(context, child);
}

} // namespace talevar
