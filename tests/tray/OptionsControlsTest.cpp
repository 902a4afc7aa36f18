/*
 * Drives the options window's controls as a user would and checks both what they show and what
 * SaveSettings writes to the settings file. Covers the layer width edits, colour boxes, font
 * buttons, pointer pickers, the stamp list and the hot key fields. Every test builds its pages
 * through the fixture, so message boxes are answered from Answers and logged in Texts and
 * Captions. File and colour dialogs are replaced by runner lambdas that fill in the dialog and
 * return true for OK or false for Cancel. Pointer and cursor files are either built in memory or
 * copied from the build folder.
 */
#include "OptionsFixture.h"

#include "cursors/AniCur.h"
#include "cursors/BuiltInCursors.h"
#include "cursors/CursorTable.h"
#include "model/Layers.h"
#include "pickers/ColorBox.h"
#include "pickers/FontPanel.h"
#include "pickers/StampList.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/UpDownEdit.h"
#include "tray/HotKeyEdit.h"
#include "tray/LayerPage.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Gives the low 32 bits of v as four bytes, least significant first; for example 36 gives 24 00 00
// 00 and -1 gives FF FF FF FF.
QByteArray Le32(int64_t v) {
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((uint64_t(v) >> (8 * i)) & 0xFF);
    return b;
}

// Builds a RIFF chunk as a four-byte id, the data length as Le32, then the data; the id must point
// to at least four characters.
QByteArray Chunk(const char* id, const QByteArray& data) {
    return QByteArray(id, 4) + Le32(data.size()) + data;
}

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An animated cursor of two steps, both the shipped left arrow, 10 jiffies each.
QByteArray TwoStepAni() {
    const QByteArray icon = ReadAll(QString(TAVELIN_BINARY_DIR) + "/QzArrowLT.cur");
    QByteArray header;
    // Nine 32-bit words make a 36-byte anih body, which matches the first value written.
    for (int64_t v : {36, 2, 2, 32, 32, 0, 0, 10, 1})
        header += Le32(v);
    const QByteArray frames = "fram" + Chunk("icon", icon) + Chunk("icon", icon);
    const QByteArray body = Chunk("anih", header) + Chunk("LIST", frames);
    // The RIFF length counts the four "ACON" bytes plus every chunk after them, but not the "RIFF"
    // tag or the length field.
    return "RIFF" + Le32(4 + body.size()) + "ACON" + body;
}

// Converts the label's pixmap to one fixed format so that equality with a preview image does not
// depend on the pixmap's own format.
QImage Shown(const QLabel* label) {
    return label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Sends a tab-caused focus-out, which counts as leaving the edit; the widths test shows that a
// window-activation focus-out does not count.
void Leave(QLineEdit* edit) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

} // namespace

// ---- Widths ----

TEST_F(OptionsTest, LeavingAWidthEditKeepsTheLastValidWidth) {
    TOptionsPages& pages = Loaded();
    TLayerPage* page = pages.Page(2);
    // The up-down allows 1 to 40, so 0 and 41 are out of range, and "abc", "" and "-3" do not
    // convert; each of them is put back to the last valid width, 12.
    page->UpDown->SetPosition(12);
    for (const char* typed : {"0", "41", "abc", "", "-3"}) {
        page->Edit->setText(typed);
        Leave(page->Edit);
        EXPECT_EQ(page->Edit->text(), "12") << typed;
        EXPECT_EQ(page->UpDown->Position(), 12) << typed;
    }
    page->Edit->setText("25");
    Leave(page->Edit);
    EXPECT_EQ(page->UpDown->Position(), 25);
    // The up-down follows a valid text before the edit is left, so OK saves what is shown.
    page->Edit->setText("40");
    // The edit is never left here, yet 40 is saved, because a valid text moves the up-down as soon
    // as it is typed.
    pages.SaveSettings();
    EXPECT_EQ(TIniFile(IniFileName).ReadInteger("Settings", "DrawWidth2", 0), 40);
    // The window losing the focus is not leaving the edit.
    page->Edit->setText("abc");
    // With ActiveWindowFocusReason the invalid text stays, so only leaving the edit itself
    // triggers the check.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(page->Edit, &away);
    EXPECT_EQ(page->Edit->text(), "abc");
}

// ---- Colour box ----

TEST_F(OptionsTest, ACancelledCustomPickRewritesTheCustomColoursAsReadAndKeepsTheColour) {
    // Only ColorA and ColorC are set in the file, so the dialog should receive exactly those two
    // entries, in file order.
    WriteIni("[Colors]\nColorA=FF0000\nColorC=00FF00\n[Settings]\nDrawColor1=clTeal\n");
    TOptionsPages& pages = Loaded();
    TColorBox* box = pages.Page(1)->ColorBox;
    QStringList given;
    // The runner changes both the colour and the custom list and then cancels, so neither change
    // may take effect.
    box->RunColorDialog = [&](TColorDialog& d) {
        given = d.CustomColors;
        EXPECT_EQ(d.Color, clBlack); // the custom entry's colour
        d.Color = clAqua;
        d.CustomColors = {"ColorA=111111"};
        return false;
    };
    // Picking the custom entry is simulated by selecting it and then emitting activated, the
    // signal a user's choice raises.
    box->setCurrentIndex(TColorBox::CustomIndex);
    emit box->activated(TColorBox::CustomIndex);
    // Although the dialog was cancelled, the box still shows the colour from the file, clTeal.
    EXPECT_EQ(given, QStringList({"ColorA=FF0000", "ColorC=00FF00"}));
    EXPECT_EQ(box->Selected(), clTeal);
    const TIniFile ini(IniFileName);
    // After the cancel all sixteen keys, ColorA to ColorP, exist in [Colors]; A and C keep what
    // was read and the rest are empty, so the runner's "ColorA=111111" was thrown away.
    for (char c = 'A'; c <= 'P'; ++c) {
        const QString key = QStringLiteral("Color") + QChar(c);
        ASSERT_TRUE(ini.ValueExists("Colors", key)) << c;
        EXPECT_EQ(ini.ReadString("Colors", key, "?"), c == 'A' ? "FF0000" : c == 'C' ? "00FF00" : "") << c;
    }
}

// Checks that an accepted custom pick takes the dialog's colour, writes all sixteen custom colour
// entries back to [Colors], and that SetSelected matches a listed colour by name and puts any
// other colour on the custom entry.
TEST_F(OptionsTest, ACustomPickTakesTheColourAndStoresTheDialogsCustomColours) {
    TOptionsPages& pages = Loaded();
    TColorBox* box = pages.Page(3)->ColorBox;
    box->RunColorDialog = [](TColorDialog& d) {
        // 0x123456 is not a listed colour, so it ends up on the custom entry, and the next check
        // reads that entry's colour.
        d.Color = 0x123456;
        d.CustomColors.clear();
        for (char c = 'A'; c <= 'P'; ++c)
            d.CustomColors
                << QStringLiteral("Color%1=%2").arg(QChar(c)).arg(c == 'B' ? "563412" : "FFFFFFFF");
        return true;
    };
    box->setCurrentIndex(TColorBox::CustomIndex);
    emit box->activated(TColorBox::CustomIndex);
    EXPECT_EQ(box->Selected(), 0x123456u);
    EXPECT_EQ(box->ItemColor(TColorBox::CustomIndex), 0x123456u);
    const TIniFile ini(IniFileName);
    EXPECT_EQ(ini.ReadString("Colors", "ColorB", "?"), "563412");
    EXPECT_EQ(ini.ReadString("Colors", "ColorP", "?"), "FFFFFFFF");
    pages.SaveSettings();
    // An unlisted colour is saved as "$" followed by eight hex digits; 0x123456 gives "$00123456".
    EXPECT_EQ(TIniFile(IniFileName).ReadString("Settings", "DrawColor3", "?"), "$00123456");
    // A listed colour is its entry; another colour is the custom entry's.
    box->SetSelected(clMoneyGreen);
    EXPECT_EQ(box->currentText(), "MoneyGreen");
    // 0x010203 is not in the list, so the box moves to the custom entry and shows "Custom...".
    box->SetSelected(0x010203);
    EXPECT_EQ(box->currentIndex(), TColorBox::CustomIndex);
    EXPECT_EQ(box->currentText(), "Custom...");
}

// ---- Fonts ----

TEST_F(OptionsTest, FontSizesAreHeldToFourAndOneHundred) {
    TOptionsPages& pages = Loaded();
    // Each case gives the size the dialog returns, the size the panel keeps, and the one message
    // expected, or none when the size is already within 4 to 100.
    struct Case {
        int chosen, kept;
        const char* message;
    } cases[] = {
        {2, 4, "Font size less than minimum.\r\nUsing 4 as font size"},
        {200, 100, "Font size greater than maximum.\r\nUsing 100 as font size"},
        {4, 4, nullptr},
        {100, 100, nullptr},
    };
    for (const Case& c : cases) {
        // The list is cleared before every case so that each case sees only its own message.
        Texts.clear();
        pages.RunFontDialog = [&](TFontDialog& d) {
            EXPECT_EQ(d.MinFontSize, 4);
            EXPECT_EQ(d.MaxFontSize, 100);
            d.Font.Size = c.chosen;
            d.Font.Name = "Arial";
            return true;
        };
        // The font page is chosen by number; page 4's panel should show the clamped size together
        // with the face name from the dialog.
        pages.BtnFontClick(4);
        EXPECT_EQ(pages.Page(4)->PanelFont->Font().Size, c.kept) << c.chosen;
        EXPECT_EQ(pages.Page(4)->PanelFont->Font().Name, "Arial");
        EXPECT_EQ(Texts, c.message ? QStringList{c.message} : QStringList{}) << c.chosen;
    }
    // A cancelled dialog leaves the panel as it was, so the size stays at 100 from the last case
    // rather than becoming 50.
    pages.RunFontDialog = [](TFontDialog& d) {
        d.Font.Size = 50;
        return false;
    };
    pages.BtnFontClick(4);
    EXPECT_EQ(pages.Page(4)->PanelFont->Font().Size, 100);
}

TEST_F(OptionsTest, AHugeLayerFontKeepsTheWindowsSizeAndItsSampleInsideThePanel) {
    // The window as shown, every page once on top, each with its layout in force.
    const auto shownSize = [](TOptionsPages& pages) {
        // Each page is brought to the front and events are processed, so that every page's layout
        // runs before its geometry is read.
        pages.show();
        for (int layer = 1; layer <= LayerCount; ++layer) {
            pages.PageControl1->setCurrentIndex(layer - 1);
            QCoreApplication::processEvents();
            TLayerPage* page = pages.Page(layer);
            // The font sample must stay inside its page for every layer, even with the 1000-point
            // font.
            EXPECT_TRUE(page->rect().contains(page->PanelFont->geometry())) << layer;
        }
        // Expanding to sizeHint means a layout that asks for more room than the window has would
        // still change the result.
        return pages.size().expandedTo(pages.sizeHint());
    };
    const QSize usual = shownSize(Loaded());
    // A font far above what the font button lets through, as a hand-edited settings file gives it.
    WriteIni("[Settings]\nFont1=\"Times New Roman\";200;clBlack;Bold\nFont2=Arial;1000;clRed\n");
    TOptionsPages& pages = Loaded();
    ASSERT_EQ(pages.Page(2)->PanelFont->Font().Size, 1000);
    // The window measured with sizes 200 and 1000 must be the same size as with the default fonts.
    EXPECT_EQ(shownSize(pages), usual);
}

// ---- Pointers ----

TEST_F(OptionsTest, PointerPicksLoadTheCursorTableAndThePreview) {
    TOptionsPages& pages = Loaded();
    // The upper-case ".CUR" extension is still accepted as a cursor file.
    const QString upper = Dir.filePath("ARROW.CUR");
    QFile::copy(QString(TAVELIN_BINARY_DIR) + "/QzArrowRT.cur", upper);
    QString initialDir;
    pages.OpenDialog1.Runner = [&](TFileOpenDialog& d) {
        initialDir = d.InitialDir;
        d.FileName = upper;
        return true;
    };
    // The dialog should open in the program folder; afterwards the page keeps the path, and both
    // the screen cursor table and the page's image show the file's preview.
    pages.BtnPointerClick(1);
    EXPECT_EQ(initialDir, ProgramFolder());
    EXPECT_EQ(pages.Page(1)->CurrCursor, upper);
    const QImage arrow = TCursorEntry::FromFile(upper)->Preview();
    EXPECT_EQ(TCursorTable::Screen().Preview(1), arrow);
    EXPECT_EQ(Shown(pages.Page(1)->Image), arrow);
    // A static cursor leaves no animated preview on the page.
    EXPECT_EQ(pages.Page(1)->AniPreview, nullptr);

    // Any other extension leaves the built-in pointer, but the path is kept and saved.
    const QString ico = Dir.filePath("arrow.ICO");
    QFile::copy(upper, ico);
    pages.OpenDialog1.Runner = [&](TFileOpenDialog& d) {
        d.FileName = ico;
        return true;
    };
    pages.BtnPointerClick(1);
    // An ".ico" file is not loaded as a pointer, so both previews fall back to the built-in frame
    // for layer 1, but CurrCursor still holds the path and it is saved.
    EXPECT_EQ(TCursorTable::Screen().Preview(1), LayerPointerFrame(1).Preview());
    EXPECT_EQ(Shown(pages.Page(1)->Image), LayerPointerFrame(1).Preview());
    pages.SaveSettings();
    EXPECT_EQ(TIniFile(IniFileName).ReadString("Settings", "CurrCursor1", "?"), ico);

    // Cancelling the dialog changes nothing.
    pages.OpenDialog1.Runner = [](TFileOpenDialog&) { return false; };
    // Cancelling the dialog keeps the path from the previous pick.
    pages.BtnPointerClick(1);
    EXPECT_EQ(pages.Page(1)->CurrCursor, ico);
}

TEST_F(OptionsTest, AnAnimatedPointerAnimatesWhileShownAndABrokenOneFallsBack) {
    const QString ani = WriteFile(Dir.filePath("walk.ani"), TwoStepAni());
    // These bytes do not form a readable animated cursor; layer 3 must fall back to the built-in
    // pointer and still keep the path, unlike a deleted file, which is stored as empty.
    const QString broken = WriteFile(Dir.filePath("broken.ani"), "RIFF\x04\0\0\0WAVE");
    WriteIni(("[Settings]\nCurrCursor2=" + ani + "\nCurrCursor3=" + broken + "\n").toUtf8());
    TOptionsPages& pages = Loaded();
    TLayerPage* two = pages.Page(2);
    ASSERT_NE(two->AniPreview, nullptr);
    EXPECT_EQ(two->AniPreview->StepCount(), 2);
    // The preview is made at load time but only starts animating once the pages are shown, and
    // HidePages stops it without freeing it.
    EXPECT_FALSE(two->AniPreview->Animating()); // not before the window shows
    EXPECT_TRUE(TCursorTable::Screen().Entry(2)->Animated());

    TLayerPage* three = pages.Page(3);
    EXPECT_EQ(three->AniPreview, nullptr);
    EXPECT_EQ(Shown(three->Image), LayerPointerFrame(3).Preview());
    EXPECT_EQ(three->CurrCursor, broken);

    pages.ShowPages();
    ASSERT_NE(two->AniPreview, nullptr);
    EXPECT_TRUE(two->AniPreview->Animating());
    EXPECT_FALSE(Shown(two->Image).isNull());
    pages.HidePages();
    EXPECT_FALSE(two->AniPreview->Animating());
    EXPECT_NE(two->AniPreview, nullptr);

    // Picking the animated pointer for another layer starts it at once.
    pages.OpenDialog1.Runner = [&](TFileOpenDialog& d) {
        d.FileName = ani;
        return true;
    };
    // Layer 4 is picked while the pages are hidden and still animates at once; Texts stays empty,
    // so an animated pick gives no message.
    pages.BtnPointerClick(4);
    ASSERT_NE(pages.Page(4)->AniPreview, nullptr);
    EXPECT_TRUE(pages.Page(4)->AniPreview->Animating());
    EXPECT_TRUE(Texts.isEmpty());
}

// ---- Stamp list ----

class StampListTest : public OptionsTest {
protected:
    // The three empty Image keys replace the default stamps, so every test starts with an empty
    // list; each test gets a fresh fixture, so Picks starts empty.
    StampListTest() {
        WriteIni("[Settings]\nImage0=\nImage1=\nImage2=\n");
        Loaded();
        List = Pages->Stamps;
        // Paths are handed to the picture dialog in order; once Picks is empty the dialog acts as
        // cancelled.
        List->OpenPictureDialog1.Runner = [this](TFileOpenDialog& d) {
            if (Picks.isEmpty()) return false;
            d.FileName = Picks.takeFirst();
            return true;
        };
    }
    // Queues one path and clicks Add, so every call runs the dialog exactly once.
    void Add(const QString& path) {
        Picks << path;
        List->BtnAddClick();
    }
    TStampList* List = nullptr;
    QStringList Picks;
};

TEST_F(StampListTest, AddingAPathTwiceAsksAndReplacingByItsOwnPathDoesNot) {
    const QString a = Picture("a.png", 4, 4);
    Add(a);
    ASSERT_EQ(List->Count(), 1);
    // A newly added stamp gets flag 1 and becomes the selected entry, which enables Remove.
    EXPECT_EQ(List->Flag(0), 1);
    EXPECT_EQ(List->SelectedIndex(), 0);
    EXPECT_TRUE(List->BtnRemove->isEnabled());

    // "A.PNG" differs from "a.png" only in letter case and still counts as a duplicate; answering
    // mrNo keeps the count at 1.
    Answers = {mrNo};
    Add(Dir.filePath("A.PNG")); // the same path in other letters
    EXPECT_EQ(Texts, QStringList{"Image already loaded. Load another copy ?"});
    EXPECT_EQ(List->Count(), 1);
    Answers = {mrYes};
    Add(a);
    EXPECT_EQ(List->Count(), 2);
    EXPECT_EQ(List->Path(1), a);

    Texts.clear();
    // Answers is empty here, so the handler answers mrOk; Texts shows that this replacement also
    // asks the duplicate question.
    Picks << a;
    List->BtnReplaceClick(); // the selected entry itself holds that path
    EXPECT_EQ(Texts, QStringList{"Image already loaded. Load another copy ?"});
    const QString b = Picture("b.png", 4, 4);
    Texts.clear();
    // Unticking the box sets flag 0 on the selected entry, index 1; a replacement that asks
    // nothing then keeps that flag.
    List->CheckBox1->setChecked(false);
    Picks << b;
    List->BtnReplaceClick();
    EXPECT_TRUE(Texts.isEmpty());
    EXPECT_EQ(List->Path(1), b);
    EXPECT_EQ(List->Flag(1), 0); // the flag stays
}

TEST_F(StampListTest, RemovingSelectsTheFollowingEntryOrTheFirst) {
    const QString a = Picture("a.png", 4, 4), b = Picture("b.png", 4, 4), c = Picture("c.png", 4, 4);
    Add(a);
    Add(b);
    Add(c);
    // With nothing clicked, the newest entry, index 2, is selected, and it has no following entry,
    // so the selection goes to the first.
    List->BtnRemoveClick(); // the last of three
    EXPECT_EQ(List->Count(), 2);
    EXPECT_EQ(List->SelectedIndex(), 0);
    Add(c);
    List->lvImages->setCurrentItem(List->lvImages->topLevelItem(1)); // the middle one, as a click selects it
    EXPECT_EQ(List->SelectedIndex(), 1);
    // Removing index 1 selects the entry that moves into its place, c.
    List->BtnRemoveClick();
    ASSERT_EQ(List->Count(), 2);
    EXPECT_EQ(List->Path(List->SelectedIndex()), c);
    List->BtnRemoveClick();
    List->BtnRemoveClick();
    EXPECT_EQ(List->Count(), 0);
    // With an empty list there is no selection, Remove and Replace are disabled and the preview is
    // cleared.
    EXPECT_EQ(List->SelectedIndex(), -1);
    EXPECT_FALSE(List->BtnRemove->isEnabled());
    EXPECT_FALSE(List->BtnReplace->isEnabled());
    EXPECT_TRUE(List->PrevImage->pixmap().isNull());
}

TEST_F(StampListTest, TenImagesAtMost) {
    const QString a = Picture("a.png", 4, 4);
    // The first Add asks nothing, and each of the nine duplicates after it asks once, so nine
    // mrYes answers give ten entries.
    Answers = std::vector<int>(9, mrYes);
    for (int i = 0; i < 10; ++i)
        Add(a);
    EXPECT_EQ(List->Count(), 10);
    EXPECT_FALSE(List->BtnAdd->isEnabled());
    Texts.clear();
    // At the limit only the limit message appears; the duplicate question is not asked and the
    // count stays at 10.
    Add(a);
    EXPECT_EQ(Texts, QStringList{"Maximum of 10 images loaded\rReplace or Delete images to continue"});
    EXPECT_EQ(List->Count(), 10);
    List->BtnRemoveClick();
    EXPECT_TRUE(List->BtnAdd->isEnabled());
    // The next showing enables Add only below ten entries, too.
    Answers = {mrYes};
    Add(a);
    // Saving and then showing the pages again reloads the ten entries from the file, and that
    // reload also disables Add.
    Pages->SaveSettings();
    Pages->ShowPages();
    EXPECT_EQ(List->Count(), 10);
    EXPECT_FALSE(List->BtnAdd->isEnabled());
}

TEST_F(StampListTest, PreviewsShrinkOnlyLargerPictures) {
    Add(Picture("small.png", 40, 40));
    // The preview box is 77 by 70. A 200 by 50 picture is scaled by the smaller ratio, 77/200,
    // giving 77 by 19.25, kept as 19. A 50 by 200 picture is scaled by 70/200, giving 17.5 by 70,
    // kept as 17.
    EXPECT_EQ(List->PrevImage->pixmap().size(), QSize(40, 40));
    Add(Picture("wide.png", 200, 50));
    EXPECT_EQ(List->PrevImage->pixmap().size(), QSize(77, 19));
    Add(Picture("tall.png", 50, 200));
    EXPECT_EQ(List->PrevImage->pixmap().size(), QSize(17, 70));
    // A picture exactly the size of the box keeps its full size.
    EXPECT_EQ(TStampList::PreviewRect(77, 70), QRect(0, 0, 77, 70));
}

TEST_F(StampListTest, AnUnreadablePictureIsReportedAndRemoved) {
    Add(Picture("good.png", 4, 4));
    const QString bad = WriteFile(Dir.filePath("bad.png"), "not a png");
    // The entry that cannot be read is removed again after the error; the good entry stays but is
    // left unselected.
    Add(bad);
    EXPECT_EQ(Texts, QStringList{"Picture format not supported or invalid image file"});
    EXPECT_EQ(Captions, QStringList{"Tavelin error"});
    EXPECT_EQ(List->Count(), 1);
    EXPECT_EQ(List->SelectedIndex(), -1);
    EXPECT_TRUE(List->PrevImage->pixmap().isNull());
    EXPECT_FALSE(List->BtnReplace->isEnabled());
}

TEST_F(StampListTest, UncheckingTransparentStoresFlagZero) {
    const QString a = Picture("a.png", 4, 4);
    Add(a);
    List->CheckBox1->setChecked(false);
    EXPECT_EQ(List->Flag(0), 0);
    Pages->SaveSettings();
    // A saved stamp is written as its path, ";" and the flag.
    EXPECT_EQ(TIniFile(IniFileName).ReadString("Settings", "Image0", "?"), a + ";0");
    List->CheckBox1->setChecked(true);
    EXPECT_EQ(List->Flag(0), 1);
}

// ---- Hot keys ----

TEST_F(OptionsTest, HotKeyFieldsTakeKeyPressesInTheShortcutTextForm) {
    TOptionsPages& pages = Loaded();
    THotKeyEdit* field = pages.HotKey2;
    // Key presses are written as shortcut text, with modifiers named before the key.
    QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(field->text(), "Ctrl+Alt+Q");
    QTest::keyClick(field, Qt::Key_F5, Qt::ShiftModifier);
    EXPECT_EQ(field->text(), "Shift+F5");
    // Modifiers alone, Tab, Enter and Esc are no keys of the field; Enter and Esc go on to the window.
    for (Qt::Key key : {Qt::Key_Control, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
        EXPECT_EQ(field->text(), "Shift+F5") << key;
        if (key == Qt::Key_Return || key == Qt::Key_Escape) {
            EXPECT_FALSE(press.isAccepted()) << key;
        }
    }
    // Backspace clears the field to an empty hot key instead of being stored as a key.
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(field->HotKey().IsEmpty());
    QTest::keyClick(field, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    // Shift is written before Ctrl whatever the order of the modifier flags, and "Del" is the name
    // for the Delete key.
    EXPECT_EQ(field->text(), "Shift+Ctrl+Del");
    pages.SaveSettings();
    EXPECT_EQ(TIniFile(IniFileName).ReadString("Settings", "HotKey2", "?"), "Shift+Ctrl+Del");
}
