/*
 * Chooses file-dialog icons and type names from the file's kind and its name's extension only. It
 * looks up the MIME type by name and then the theme icon, falling back to the style's standard
 * icons. UseNameOnlyIcons installs one shared provider into each dialog it is given.
 */
#include "FileDialogIcons.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace {

// By the name's extension only: MatchExtension never opens the file.
QMimeType TypeByName(const QFileInfo& info) {
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

} // namespace

QIcon TNameOnlyIconProvider::icon(IconType type) const {
    QStyle* style = QApplication::style();
    // Without a style there is nothing to draw from, so an empty icon is returned.
    if (!style) return {};
    switch (type) {
    case Computer:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    case Desktop:
        return style->standardIcon(QStyle::SP_DesktopIcon);
    case Trashcan:
        return style->standardIcon(QStyle::SP_TrashIcon);
    case Network:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
    case Drive:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
    // File, and any other type value, ends up with the style's plain file icon below.
    case File:
        break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
}

QIcon TNameOnlyIconProvider::icon(const QFileInfo& info) const {
    // A directory is checked before isFile, so a folder never goes through the MIME lookup.
    if (info.isDir()) return icon(Folder);
    if (info.isFile()) {
        const QMimeType mime = TypeByName(info);
        // A default type means the extension matched nothing known; the plain file icon is used
        // then.
        if (!mime.isDefault()) {
            // Tries the type's own icon name, then its generic icon name as the theme fallback; if
            // neither exists in the theme, the plain file icon is used.
            const QIcon themed = QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName()));
            if (!themed.isNull()) return themed;
        }
    }
    return icon(File);
}

QString TNameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isDir()) return QApplication::translate("QAbstractFileIconProvider", "Folder");
    // Devices, pipes and other things that are neither folder nor regular file are labelled "File"
    // without a lookup.
    if (!info.isFile()) return QApplication::translate("QAbstractFileIconProvider", "File");
    const QMimeType mime = TypeByName(info);
    // Uses the type's human-readable comment where the database has one, otherwise the MIME name
    // itself, such as "text/plain".
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

void UseNameOnlyIcons(QFileDialog& dialog) {
    // The dialog keeps a pointer to the provider without owning it; one for the whole program outlives
    // every dialog.
    static TNameOnlyIconProvider* const provider = new TNameOnlyIconProvider;
    dialog.setIconProvider(provider);
}
