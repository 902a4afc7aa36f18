/*
 * Keeps the ticks and images of the tool actions and the stamp menu in step, reading the shared
 * DrawTools table for each tool's name and its plain and chosen image indexes. UncheckTools clears
 * every named tool and the stamp menu, then the stamp items. ChooseStamp calls the caller's
 * uncheckTools only when the stamp tool was not already chosen, and always leaves exactly one
 * stamp item ticked.
 */
#include "tools/ToolChoice.h"

#include "platform/widgets/ComponentTag.h"
#include "tools/DrawTool.h"

#include <QAction>
#include <QMenu>

namespace ToolChoice {

int ChosenImage(const QString& name) {
    // Rows with a null Name are skipped, and the first row whose name matches wins.
    for (const TDrawToolRow& t : DrawTools)
        if (t.Name && name == QLatin1String(t.Name)) return t.Chosen;
    return -1;
}

void UncheckTools(const TFindAction& action, QMenu* images, const QVector<QIcon>& imageList) {
    for (const TDrawToolRow& t : DrawTools) {
        if (!t.Name) continue;
        if (QAction* a = action(QString::fromLatin1(t.Name))) {
            a->setChecked(false);
            // A row with a negative Plain has no plain image, so its action keeps the icon it
            // already has.
            if (t.Plain >= 0) a->setIcon(imageList.value(t.Plain));
        }
    }
    images->menuAction()->setChecked(false);
    images->menuAction()->setIcon(imageList.value(DrawTools[dtImageStamp].Plain));
    UncheckStamps(images);
}

void UncheckStamps(QMenu* images) {
    for (QAction* item : images->actions())
        item->setChecked(false);
}

TStamp ChooseStamp(QMenu* images, QAction* item, bool stampToolBefore,
                   const std::function<void()>& uncheckTools) {
    if (!stampToolBefore) {
        uncheckTools();
        images->menuAction()->setChecked(true);
    }
    // Stamps are unticked even when the stamp tool stayed chosen, so the clicked item replaces the
    // one ticked before.
    UncheckStamps(images);
    item->setChecked(true);
    // The item's data gives the stamp file, and its Tag gives the Transparent flag.
    return {item->data().toString(), Tag(item)};
}

} // namespace ToolChoice
