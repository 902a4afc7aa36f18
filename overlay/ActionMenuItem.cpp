/*
 * Builds a menu item that mirrors a QAction: it copies the caption, shortcut, icon and check,
 * enabled and visible state, and copies them again whenever the action changes. Clicking the item
 * triggers the action. A QPointer guards both connections in case the action is destroyed before
 * the item.
 */
#include "ActionMenuItem.h"

#include "platform/widgets/ShortCutDispatcher.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace {

void CopyState(QAction* item, const QAction* action, const QString& caption) {
    // An empty caption makes the item use the action's own caption.
    item->setText(caption.isEmpty() ? ActionCaption(action) : caption);
    SetActionShortCut(item, ActionShortCut(action));
    item->setIcon(action->icon());
    item->setCheckable(action->isCheckable());
    item->setChecked(action->isChecked());
    item->setEnabled(action->isEnabled());
    item->setVisible(action->isVisible());
}

} // namespace

QAction* AddActionItem(QMenu* menu, QAction* action, const QString& itemName, const QString& caption) {
    auto* item = new QAction(menu);
    item->setObjectName(itemName);
    CopyState(item, action, caption);
    menu->addAction(item);
    QPointer<QAction> source(action);
    // The lambdas hold a QPointer rather than the raw pointer, so an action freed while the item
    // lives leaves the item untouched.
    QObject::connect(action, &QAction::changed, item, [item, source, caption] {
        if (source) CopyState(item, source, caption);
    });
    QObject::connect(item, &QAction::triggered, item, [item, source, caption] {
        // Qt has toggled a checkable item already; the action's handler decides instead.
        if (!source) return;
        source->trigger();
        // The action's handler may free the action, so source is checked again. The copy then
        // replaces the check state that Qt toggled on the item with the action's own.
        if (source) CopyState(item, source, caption);
    });
    return item;
}
