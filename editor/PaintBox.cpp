// The paint box's pop-up menu, shown where the user asks for it.
#include "PaintBox.h"

#include "platform/widgets/ShortCutDispatcher.h"

#include <QMenu>

void TPaintBox::ShowPopupMenuOnRequest() {
    // The control's pop-up menu is the one attached while a file is open, if it has items.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QMenu* menu = TShortCutDispatcher::PopupMenu(this); menu && !menu->isEmpty())
            menu->popup(mapToGlobal(at));
    });
}
