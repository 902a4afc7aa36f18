/*
 * Checks that the colour picker and the stamp list each work from the settings file and folder
 * passed to them. The first test points the global IniFileName at a second file holding a
 * different value, so using the wrong file would show up either in what the dialog is handed or in
 * what each file holds afterwards. The second test stores a bare file name and expects it to be
 * resolved against the folder given to the list.
 */
#include "pickers/ColorBox.h"
#include "pickers/StampList.h"
#include "platform/IniFile.h"
#include "platform/widgets/ColorDialog.h"
#include "settings/IniFileName.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Both programs build these pickers over their own settings file and program folder: nothing of one
// program's may leak into the other's.

TEST(OwnSettings, TheColourBoxReadsAndWritesTheCustomColoursOfTheFileItWasGiven) {
    QTemporaryDir dir;
    const QString own = dir.filePath("Framory.ini");
    const QString other = dir.filePath("Tavelin.ini");
    {
        // The scope ends this TIniFile's life before the box opens the same file.
        TIniFile ini(own);
        ini.WriteString("Colors", "ColorB", "00FF00");
        TIniFile(other).WriteString("Colors", "ColorB", "0000FF");
    }
    const QString saved = IniFileName;
    // With the global naming the other file, a picker that fell back on it would hand over 0000FF
    // instead of 00FF00.
    IniFileName = other;
    TColorBox box(own);
    QStringList given;
    // Replaces running the dialog: it records the custom colours it was handed, then returns a new
    // list and colour as if the user had chosen them.
    box.RunColorDialog = [&](TColorDialog& d) {
        given = d.CustomColors;
        d.CustomColors = {"ColorC=123456"};
        d.Color = 0x654321;
        return true;
    };
    EXPECT_TRUE(box.PickCustomColor());
    // The global is restored at once, so later tests see its earlier value.
    IniFileName = saved;
    EXPECT_EQ(given, QStringList({"ColorB=00FF00"}));
    EXPECT_EQ(TIniFile(own).ReadString("Colors", "ColorC", "?"), "123456");
    // ColorB reads back as empty rather than as the "?" default, so the key is still there after
    // saving, but with no value.
    EXPECT_EQ(TIniFile(own).ReadString("Colors", "ColorB", "?"), "");
    EXPECT_EQ(TIniFile(other).ReadSectionValues("Colors"), QStringList({"ColorB=0000FF"}));
}

TEST(OwnSettings, TheStampListFindsAPathWithoutFolderInTheProgramFolderItWasGiven) {
    QTemporaryDir dir;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("stamp.png"), "PNG"));
    const QString ini = dir.filePath("Framory.ini");
    TIniFile(ini).WriteString("AviSettings", "Image0", "stamp.png;0");
    TStampList list(dir.path());
    // The entry "stamp.png;0" holds a bare name and a flag.
    list.LoadFromSettings(TIniFile(ini), "AviSettings", [](int) { return QString(); });
    ASSERT_EQ(list.Count(), 1);
    // The bare name is joined to the folder the list was built with.
    EXPECT_EQ(list.Path(0), dir.filePath("stamp.png"));
    EXPECT_EQ(list.Flag(0), 0);
}
