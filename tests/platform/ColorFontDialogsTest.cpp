/*
 * Checks the colour dialog's custom colours against the settings strings that hold them, and the
 * font dialog form against the TFont it hands back. ApplyCustomColors loads the strings into Qt's
 * sixteen custom colour slots, and ReadCustomColors writes the slots back in the stored form. The
 * font form starts from a TFont with a size range, and ChosenFont reads whatever its controls
 * show.
 */
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/FontDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(ColorDialog, CustomColoursGoInAndComeBackAsTheSettingsStoreThem) {
    // Each hex value is read with red in the low byte: 0000FF becomes pure red, and 123456 becomes
    // red 0x56, green 0x34, blue 0x12. The lower-case key with spaces is accepted too.
    const QStringList stored = {"ColorA=0000FF", "ColorB=FFFFFFFF", "colorc = 123456", "ColorP=00FF00"};
    TColorDialog::ApplyCustomColors(stored);
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0xFF, 0, 0));
    EXPECT_EQ(QColorDialog::customColor(2), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(QColorDialog::customColor(15), QColor(0, 0xFF, 0));
    QColorDialog::setCustomColor(3, QColor(0x10, 0x20, 0x30));
    // Slots come back as a capitalised "ColorX=" key with the same byte order, so slot 3's (0x10,
    // 0x20, 0x30) reads 302010. Slots this test leaves alone, such as ColorE, read FFFFFFFF, like
    // ColorB.
    const QStringList back = TColorDialog::ReadCustomColors(stored);
    ASSERT_EQ(back.size(), 16);
    EXPECT_EQ(back[0], "ColorA=0000FF");
    EXPECT_EQ(back[1], "ColorB=FFFFFFFF");
    EXPECT_EQ(back[2], "ColorC=123456");
    EXPECT_EQ(back[3], "ColorD=302010");
    EXPECT_EQ(back[4], "ColorE=FFFFFFFF");
    EXPECT_EQ(back[15], "ColorP=00FF00");
}

TEST(FontDialog, OffersColourAndUnderlineAndHandsBackWhatIsTyped) {
    TFont font;
    font.Name = "Liberation Serif";
    font.Size = 14;
    font.Style = fsBold;
    font.Color = clNavy;
    // The size list runs from the given minimum, 4, to the given maximum, 100.
    TFontDialogForm form(font, 4, 100);
    auto* size = form.findChild<QComboBox*>("Size");
    EXPECT_EQ(size->itemText(0), "4");
    EXPECT_EQ(size->itemText(size->count() - 1), "100");
    EXPECT_EQ(form.ChosenFont(), font);

    // Typed as a user types it: a size list that completed "2" to "20" would hide the too-small case.
    form.show();
    // Key clicks reach the focused line edit only when its window is active.
    QApplication::setActiveWindow(&form);
    size->setFocus();
    size->lineEdit()->selectAll();
    QTest::keyClicks(size->lineEdit(), "2");
    EXPECT_EQ(size->currentText(), "2");
    form.findChild<QCheckBox*>("Underline")->setChecked(true);
    form.findChild<QCheckBox*>("Bold")->setChecked(false);
    auto* colors = form.findChild<QComboBox*>("Color");
    const int red = colors->findData(clRed);
    colors->setCurrentIndex(red);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so the test
    // emits it the way a pick would.
    emit colors->activated(red);
    const TFont chosen = form.ChosenFont();
    // A typed size below the list's minimum still comes back exactly as typed.
    EXPECT_EQ(chosen.Size, 2);
    EXPECT_EQ(chosen.Style, fsUnderline);
    EXPECT_EQ(chosen.Color, clRed);
    EXPECT_EQ(chosen.Name, "Liberation Serif");
}
