/*
 * Clamps a font's size into the given range, showing an error dialog for each bound it applies.
 */
#include "FontSizeCheck.h"

#include "platform/widgets/MessageDlg.h"

void HoldFontSize(TFont& font, int minSize, int maxSize) {
    if (font.Size < minSize) {
        MessageDlg(QStringLiteral("Font size less than minimum.\r\nUsing %1 as font size").arg(minSize),
                   mtError, mbOK);
        font.Size = minSize;
    }
    // Tested after the minimum: if minSize is above maxSize, both dialogs show and maxSize wins.
    if (font.Size > maxSize) {
        MessageDlg(QStringLiteral("Font size greater than maximum.\r\nUsing %1 as font size").arg(maxSize),
                   mtError, mbOK);
        font.Size = maxSize;
    }
}
