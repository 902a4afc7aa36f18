/*
 * Rebuilds the stamp picture menu from the settings file. The old items are removed and deleted,
 * then each slot's entry is read, with the caller's default passed in, and parsed against the
 * program folder. Only an entry naming an existing file gets an item, carrying its path as data,
 * its flag as tag and a shortcut by slot. A click hands the item to the caller's onClick, and the
 * menu is disabled when no slot gave an item.
 */
#include "tools/StampMenu.h"

#include "platform/IniFile.h"
#include "platform/widgets/ComponentTag.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "platform/x11/ShortCut.h"
#include "settings/TavelinSettings.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace TavelinSettings;

void FillStampMenu(QMenu* images, const TIniFile& ini, const QString& section,
                   const std::function<QString(int slot)>& defaultEntry, const QString& programFolder,
                   const std::function<void(QAction* item)>& onClick) {
    // actions() returns its list by value, so removing and deleting items while looping over it
    // leaves the loop intact.
    for (QAction* item : images->actions()) {
        images->removeAction(item);
        delete item;
    }
    for (int slot = 0; slot < StampSlots; ++slot) {
        const QString value = ini.ReadString(section, Keys::Image.At(slot).Name, defaultEntry(slot));
        const std::optional<TStampEntry> entry = ParseStampEntry(value, programFolder);
        // A skipped slot leaves no gap in the menu, so menu places and slot numbers can differ.
        if (!entry || !QFileInfo(entry->Path).isFile()) continue;
        auto* item = new QAction(images);
        item->setObjectName(QStringLiteral("Stamp%1").arg(slot));
        // The caption is the file's path as it stands: an "&" in it is no accelerator.
        item->setText(QString(entry->Path).replace(QChar('&'), QStringLiteral("&&")));
        item->setData(entry->Path);
        // The shortcut follows the slot, not the place in the menu.
        SetActionShortCut(item, TextToShortCut(QStringLiteral("Shift+Ctrl+%1").arg(slot)));
        SetTag(item, entry->Flag);
        item->setCheckable(true);
        images->addAction(item);
        QObject::connect(item, &QAction::triggered, images, [item, onClick] {
            // The click decides the ticks itself.
            item->setChecked(!item->isChecked());
            onClick(item);
        });
    }
    // The submenu's own entry in its parent menu follows, so an empty stamp list cannot be opened.
    images->setEnabled(!images->actions().isEmpty());
    images->menuAction()->setEnabled(images->isEnabled());
}
