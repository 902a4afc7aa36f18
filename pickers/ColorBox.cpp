/*
 * A combo box of colour swatches: the custom entry is added first, then the named colours. Each
 * item keeps its colour in its item data, and its swatch is redrawn whenever that colour changes.
 * Choosing the custom entry opens a colour dialog seeded with the custom colours from the settings
 * file. A cancelled dialog puts back the selection remembered in LastIndex.
 */
#include "ColorBox.h"

#include "platform/IniFile.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/MessageDlg.h"
#include "settings/TavelinSettings.h"

#include <QPainter>
#include <QPixmap>

namespace {

// The standard colours, then the extended ones, in the order the box lists them.
const TColorName BoxColors[] = {
    {"Black", clBlack},
    {"Maroon", clMaroon},
    {"Green", clGreen},
    {"Olive", clOlive},
    {"Navy", clNavy},
    {"Purple", clPurple},
    {"Teal", clTeal},
    {"Gray", clGray},
    {"Silver", clSilver},
    {"Red", clRed},
    {"Lime", clLime},
    {"Yellow", clYellow},
    {"Blue", clBlue},
    {"Fuchsia", clFuchsia},
    {"Aqua", clAqua},
    {"White", clWhite},
    {"MoneyGreen", clMoneyGreen},
    {"SkyBlue", clSkyBlue},
    {"Cream", clCream},
    {"MedGray", clMedGray},
};

const QString CustomCaption = QStringLiteral("Custom...");
constexpr int SwatchSize = 12;

QIcon Swatch(TColor color) {
    QPixmap pixmap(SwatchSize, SwatchSize);
    pixmap.fill(ToQColor(color));
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    // The border lies one pixel inside the pixmap's edge, so a white or light swatch stays
    // visible.
    painter.drawRect(0, 0, SwatchSize - 1, SwatchSize - 1);
    return QIcon(pixmap);
}

} // namespace

TColorBox::TColorBox(const QString& settingsFile, QWidget* parent)
    : QComboBox(parent), SettingsFile(settingsFile) {
    AddColor(CustomCaption, clBlack);
    for (const TColorName& c : BoxColors)
        AddColor(QString::fromLatin1(c.Name), c.Value);
    setCurrentIndex(LastIndex);
    // Every item shows at once, without scrolling.
    setMaxVisibleItems(count());
    connect(this, &QComboBox::activated, this, &TColorBox::Activated);
}

void TColorBox::AddColor(const QString& caption, TColor color) {
    addItem(Swatch(color), caption, QVariant::fromValue<uint>(color));
}

TColor TColorBox::ItemColor(int index) const {
    return itemData(index).toUInt();
}

void TColorBox::SetItemColor(int index, TColor color) {
    setItemData(index, QVariant::fromValue<uint>(color));
    setItemIcon(index, Swatch(color));
}

TColor TColorBox::Selected() const {
    // An empty box, with no current item, yields black.
    return currentIndex() < 0 ? clBlack : ItemColor(currentIndex());
}

void TColorBox::SetSelected(TColor color) {
    // The named colours are searched first. Example: SetSelected(clRed) selects the Red item,
    // while a colour not in the list is written into the custom entry's data and swatch.
    for (int i = CustomIndex + 1; i < count(); ++i)
        if (ItemColor(i) == color) {
            setCurrentIndex(i);
            LastIndex = i;
            return;
        }
    SetItemColor(CustomIndex, color);
    setCurrentIndex(CustomIndex);
    LastIndex = CustomIndex;
}

void TColorBox::Activated(int index) {
    // Any item other than the custom one is only remembered as the new LastIndex.
    if (index != CustomIndex) {
        LastIndex = index;
        return;
    }
    if (PickCustomColor()) {
        setCurrentIndex(CustomIndex);
        LastIndex = CustomIndex;
    } else {
        // On cancel, the box shows again the item that was selected before the custom entry was
        // chosen.
        setCurrentIndex(LastIndex);
    }
}

bool TColorBox::PickCustomColor() {
    TColorDialog dialog;
    const QStringList read = TIniFile(SettingsFile).ReadSectionValues(TavelinSettings::ColorsSection);
    dialog.CustomColors = read;
    dialog.Color = ItemColor(CustomIndex);
    const bool chosen = RunColorDialog ? RunColorDialog(dialog) : dialog.Execute(this);
    if (chosen) {
        SetItemColor(CustomIndex, dialog.Color);
        update();
    }
    // The custom colours are written back in both cases: the dialog's set when a colour was
    // chosen, otherwise the set that was read. The write runs through RunGuarded with the window.
    const QStringList& kept = chosen ? dialog.CustomColors : read;
    RunGuarded(
        [&] {
            TIniFile ini(SettingsFile);
            TavelinSettings::WriteCustomColors(ini, kept);
        },
        window());
    return chosen;
}
