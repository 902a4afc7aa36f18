/*
 * Copies the settings-file colour lines into QColorDialog's custom colour slots, which every
 * colour dialog in the process shares, before the dialog runs, and reads the slots back into lines
 * afterwards. A slot that was empty and is still empty is written back as FFFFFFFF.
 */
#include "ColorDialog.h"

#include "platform/NameValueList.h"

#include <QColorDialog>

namespace {

const QRgb NoColorSlot = 0xFFFFFFFF; // what the dialog shows for an empty slot: white

// The value of slot i from "ColorX=..." lines, or -1 when there is none or it holds no colour.
long long SlotValue(const QStringList& lines, int slot) {
    const std::optional<QString> text =
        FindNameValue(lines, TColorDialog::CustomColorKey(slot), TNameBlanks::Ignored);
    if (!text) return -1;
    bool ok = false;
    // The text is hex without a prefix, with surrounding blanks ignored. For example, "0000FF"
    // gives 255, while FFFFFFFF, anything wider than 32 bits or text that is not hex all count as
    // an empty slot (-1).
    const unsigned long long v = text->trimmed().toULongLong(&ok, 16);
    if (!ok || v > 0xFFFFFFFFull || v == 0xFFFFFFFFull) return -1;
    return static_cast<long long>(v);
}

// Keeps the low 24 bits in upper-case digits, padded to six: 0x1FF gives "0001FF".
QString Hex(TColor c) {
    return QString::number(c & 0xFFFFFF, 16).toUpper().rightJustified(6, '0');
}

} // namespace

QString TColorDialog::CustomColorKey(int slot) {
    // Slot 0 gives "ColorA" and slot 15 gives "ColorP"; the slot is not range-checked.
    return QStringLiteral("Color") + QChar('A' + slot);
}

void TColorDialog::ApplyCustomColors(const QStringList& lines) {
    // Bounded by both counts, so no slot is set beyond what QColorDialog has.
    for (int i = 0; i < CustomColorCount && i < QColorDialog::customCount(); ++i) {
        const long long v = SlotValue(lines, i);
        QColorDialog::setCustomColor(i, v < 0 ? QColor::fromRgba(NoColorSlot)
                                              : ToQColor(static_cast<TColor>(v)));
    }
}

QStringList TColorDialog::ReadCustomColors(const QStringList& before) {
    QStringList lines;
    for (int i = 0; i < CustomColorCount; ++i) {
        const long long old = SlotValue(before, i);
        const QColor now = QColorDialog::customColor(i);
        const TColor value = FromQColor(now);
        // FFFFFFFF is written only for a slot that was empty in the lines and still shows the
        // empty-slot value. A slot that held a colour and now shows that value is written as six
        // digits.
        if (old < 0 && now.rgba() == NoColorSlot)
            lines << CustomColorKey(i) + "=FFFFFFFF";
        else
            lines << CustomColorKey(i) + "=" + Hex(value);
    }
    return lines;
}

bool TColorDialog::Execute(QWidget* parent) {
    // The slots are process-wide, so this object's lines are loaded first to keep colours left by
    // another dialog out.
    ApplyCustomColors(CustomColors);
    QColorDialog dialog(ToQColor(Color), parent);
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle("Color");
    const bool ok = dialog.exec() == QDialog::Accepted;
    CustomColors = ReadCustomColors(CustomColors);
    if (ok) Color = FromQColor(dialog.selectedColor());
    return ok;
}
