/*
 * Tests the drawing-width dialog, the about box, the version table behind it, and which icon
 * provider the file dialogs use. Every message box is caught by TCapture, which answers mrOk at
 * once so no test blocks. The AboutBox fixture installs a hidden main form and clears it and the
 * version table on teardown, so no test sees another's state. Modal dialogs are driven by timers
 * that fire inside their event loops.
 */
#include "dialogs/About.h"
#include "dialogs/FileOpenDialog.h"
#include "dialogs/PenWidth.h"
#include "platform/VersionInfo.h"
#include "platform/widgets/FileDialogIcons.h"
#include "platform/widgets/MainForm.h"
#include "platform/widgets/MessageHandlerScope.h"
#include "platform/widgets/ModalDialog.h"
#include "platform/widgets/UpDownEdit.h"
#include "support/DesktopSession.h"
#include "tray/CaptureFileDialog.h"

#include "VersionData.h"

#include <QApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// For as long as it lives, replaces the message handler. Each message is recorded at the same
// index of the three lists, and the handler answers mrOk without showing a box.
struct TCapture {
    TCapture()
        : Scope([this](TMessageRequest& r) {
              Texts << r.Text;
              Types.push_back(r.Type);
              Parents.push_back(r.Parent);
              return int(mrOk);
          }) {}
    QStringList Texts;
    std::vector<TMsgDlgType> Types;
    std::vector<QWidget*> Parents;
    // Declared after the lists, so the lists are constructed before the handler that writes to
    // them is installed, and destroyed only after it is removed.
    TMessageHandlerScope Scope;
};

// The caller's side of the width command: the current width goes in, the dialog opens.
void Prepare(TWidthDlg& dlg, int currentWidth) {
    // The edit shows the caller's width, and the up-down keeps it as the position the caller reads
    // back. The focus starts on OK, so the rejection test can see it move to the edit.
    dlg.Edit1->setText(QString::number(currentWidth));
    dlg.UpDown1->SetPosition(currentWidth);
    dlg.show();
    dlg.BitBtn1->setFocus();
}

} // namespace

TEST(WidthDlg, IsBuiltAsDesigned) {
    TWidthDlg dlg;
    EXPECT_EQ(dlg.objectName(), QStringLiteral("WidthDlg"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Drawing width"));
    EXPECT_EQ(dlg.size(), QSize(200, 100));
    EXPECT_EQ(dlg.findChild<QLabel*>("Label1")->text(), QStringLiteral("New width:"));
    EXPECT_EQ(dlg.findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("1"));
    auto* upDown = dlg.findChild<TUpDown*>("UpDown1");
    ASSERT_NE(upDown, nullptr);
    EXPECT_EQ(upDown->Associate(), dlg.Edit1);
    EXPECT_EQ(upDown->Min(), 1);
    EXPECT_EQ(upDown->Max(), 40);
    EXPECT_EQ(upDown->Position(), 1);
    EXPECT_EQ(dlg.findChild<QPushButton*>("BitBtn1")->text(), QStringLiteral("OK"));
    EXPECT_EQ(dlg.findChild<QPushButton*>("BitBtn3")->text(), QStringLiteral("Cancel"));
    // Without a close button, only OK or Cancel can end the dialog.
    EXPECT_FALSE(dlg.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST(WidthDlg, AcceptsWholeNumbersFromOneToForty) {
    // These are the upper bound, the lower bound and a value in between. A fresh capture and
    // dialog are made for each, so messages from one case never leak into the next.
    for (const char* text : {"40", "1", "17"}) {
        TCapture capture;
        TWidthDlg dlg;
        Prepare(dlg, 5);
        dlg.Edit1->setText(text);
        dlg.BitBtn1->click();
        EXPECT_TRUE(capture.Texts.isEmpty()) << text;
        EXPECT_FALSE(dlg.isVisible()) << text;
        EXPECT_EQ(dlg.result(), mrOk) << text;
        EXPECT_EQ(dlg.UpDown1->Position(), QString(text).toInt()) << text;
    }
}

TEST(WidthDlg, RejectsAnythingElseAndStaysOpenWithTheFocusInTheEdit) {
    // Refused cases: one above and one below the range, letters, empty text, a negative number, an
    // embedded space and a decimal. None of them may change the up-down position of 5.
    for (const char* text : {"41", "0", "abc", "", "-1", "4 0", "2.5"}) {
        TCapture capture;
        TWidthDlg dlg;
        Prepare(dlg, 5);
        dlg.Edit1->setText(text);
        dlg.BitBtn1->click();
        EXPECT_EQ(capture.Texts, QStringList{QStringLiteral("Invalid drawing width")}) << text;
        ASSERT_EQ(capture.Types.size(), 1u);
        EXPECT_EQ(capture.Types[0], mtError);
        EXPECT_EQ(capture.Parents[0], &dlg) << "the message stands in front of the dialog";
        EXPECT_TRUE(dlg.isVisible()) << text;
        EXPECT_EQ(dlg.Edit1->text(), QString::fromLatin1(text)) << "the entered text stays";
        EXPECT_EQ(dlg.focusWidget(), dlg.Edit1) << text;
        EXPECT_EQ(dlg.UpDown1->Position(), 5) << "the caller's width stands";
    }
}

// "99" would be refused by OK, but Cancel closes without validating, so no message appears and the
// position stays 7.
TEST(WidthDlg, CancelClosesWithoutAWordAndTheCallerKeepsItsWidth) {
    TCapture capture;
    TWidthDlg dlg;
    Prepare(dlg, 7);
    dlg.Edit1->setText("99");
    dlg.BitBtn3->click();
    EXPECT_TRUE(capture.Texts.isEmpty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), mrCancel);
    EXPECT_EQ(dlg.UpDown1->Position(), 7);
}

TEST(WidthDlg, RunsModallyInFrontOfTheWindowThatAsks) {
    TCapture capture;
    QWidget drawing; // stands for the full-screen drawing window
    drawing.show();
    TWidthDlg dlg; // made once at start-up, without a parent
    dlg.Edit1->setText("3");
    dlg.UpDown1->SetPosition(3);
    QWindow* transientParent = nullptr;
    // A zero timer fires only once ExecModalOver's event loop is running with the dialog shown. It
    // records the transient parent, clicks OK with 41, which is refused so the loop continues, and
    // then with 12, which ends the loop with mrOk. That gives exactly one message.
    QTimer::singleShot(0, [&] {
        transientParent = dlg.windowHandle() ? dlg.windowHandle()->transientParent() : nullptr;
        dlg.Edit1->setText("41");
        dlg.BitBtn1->click(); // refused: the loop goes on
        dlg.Edit1->setText("12");
        dlg.BitBtn1->click();
    });
    EXPECT_EQ(ExecModalOver(&dlg, &drawing), mrOk);
    EXPECT_EQ(transientParent, drawing.windowHandle());
    EXPECT_EQ(capture.Texts, QStringList{QStringLiteral("Invalid drawing width")});
    EXPECT_EQ(dlg.UpDown1->Position(), 12);
}

// The about box derives its title from the main form, so the fixture gives that form a title. The
// destructor resets both globals because later tests assume they are unset.
class AboutBox : public ::testing::Test {
protected:
    AboutBox() {
        MainWindow.setWindowTitle("Tavelin options");
        SetMainForm(&MainWindow);
    }
    ~AboutBox() override {
        SetMainForm(nullptr);
        SetApplicationVersionTable(std::nullopt);
    }
    static QString Text(const TAboutBox& box, const char* name) {
        const QLabel* label = box.findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<missing>");
    }
    QWidget MainWindow; // hidden, as Tavelin's options window is
};

TEST_F(AboutBox, ShowsTheVersionData) {
    SetApplicationVersionTable(TVersionTable{
        {"FileDescription", "Tavelin screen annotation and capture"},
        {"FileVersion", "3.0.0.12"},
        {"LegalCopyright", "Copyright (C) 2026 Quorvex"},
        {"LegalTrademarks", "Tavelin is a trademark"},
        {"Author", "A. Writer"},
        {"PubDate", "May 2026"},
    });
    TAboutBox box(&MainWindow);
    EXPECT_EQ(box.objectName(), QStringLiteral("AboutBox"));
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Tavelin options"));
    EXPECT_EQ(Text(box, "ProductName"), QStringLiteral("Tavelin screen annotation and capture"));
    EXPECT_EQ(Text(box, "Version"), QStringLiteral("Version 3.0.0"));
    EXPECT_EQ(Text(box, "Copyright"), QStringLiteral("Copyright (C) 2026 Quorvex"));
    // Looked up as "LegalTradeMarks": the case of the key does not matter.
    EXPECT_EQ(Text(box, "TradeMarks"), QStringLiteral("Tavelin is a trademark"));
    EXPECT_EQ(Text(box, "Label2"), QStringLiteral("A. Writer"));
    EXPECT_EQ(Text(box, "Label1"), QStringLiteral(TAVELIN_PUBLICATION_CREDIT_TEXT));
    EXPECT_EQ(Text(box, "Label3"), QStringLiteral("May 2026"));
    EXPECT_EQ(box.findChild<QPushButton*>("Button1")->text(), QStringLiteral("OK"));
}

// A version with fewer than three parts is shown as it stands. Keys missing from the table leave
// their labels empty rather than removing them.
TEST_F(AboutBox, ShortVersionShownWholeAndMissingKeysEmpty) {
    SetApplicationVersionTable(TVersionTable{{"FileVersion", "3.1"}, {"FileDescription", "Tavelin"}});
    {
        TAboutBox box(&MainWindow);
        EXPECT_EQ(Text(box, "Version"), QStringLiteral("Version 3.1"));
        EXPECT_EQ(Text(box, "ProductName"), QStringLiteral("Tavelin"));
        for (const char* name : {"Copyright", "TradeMarks", "Label2", "Label3"})
            EXPECT_EQ(Text(box, name), QString()) << name;
    }
    // No version data at all: every filled label empty, the version label "Version " alone.
    SetApplicationVersionTable(TVersionTable{});
    TAboutBox box(&MainWindow);
    EXPECT_EQ(Text(box, "Version"), QStringLiteral("Version "));
    for (const char* name : {"ProductName", "Copyright", "TradeMarks", "Label2", "Label3"})
        EXPECT_EQ(Text(box, name), QString()) << name;
}

// The icon is centred: (338 - 33) / 2 = 152. Panel1 sits at the bottom: 250 - 57 = 193. The box is
// shown while its owner stays hidden and still names that owner as its transient parent.
TEST_F(AboutBox, HasTheDesignedFormAndStaysInFrontOfItsHiddenOwner) {
    TAboutBox box(&MainWindow);
    EXPECT_EQ(box.size(), QSize(338, 250));
    EXPECT_EQ(box.property("HelpContext").toInt(), 2600);
    EXPECT_EQ(box.font().family(), QStringLiteral("Arial"));
    const QLabel* icon = box.findChild<QLabel*>("ProgramIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), QSize(33, 33));
    EXPECT_EQ(icon->x(), (338 - 33) / 2);
    EXPECT_EQ(box.findChild<QFrame*>("Panel1")->geometry(), QRect(0, 250 - 57, 338, 57));
    box.show();
    ASSERT_NE(box.windowHandle(), nullptr);
    EXPECT_FALSE(MainWindow.isVisible());
    EXPECT_EQ(box.windowHandle()->transientParent(), MainWindow.windowHandle());
}

// The second program's box drops both publication labels and shrinks to 208 pixels, so Panel1
// moves up to 208 - 57 = 151.
TEST_F(AboutBox, FramorysBoxHasNoPublicationLines) {
    SetApplicationVersionTable(
        TVersionTable{{"FileVersion", "3.0.0.1"}, {"PubDate", "May 2026"}, {"Author", "A"}});
    QWidget editor;
    editor.setWindowTitle("Framory - clip.avi");
    SetMainForm(&editor);
    TAboutBox box(&editor, TProgram::Framory);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("About Framory - clip.avi"));
    EXPECT_EQ(box.size(), QSize(338, 208));
    EXPECT_EQ(box.findChild<QLabel*>("Label1"), nullptr);
    EXPECT_EQ(box.findChild<QLabel*>("Label3"), nullptr);
    EXPECT_EQ(box.findChild<QFrame*>("Panel1")->y(), 151);
    EXPECT_EQ(Text(box, "Label2"), QStringLiteral("A"));
    // Restored before editor is destroyed at the end of the body, so the main form never points at
    // a dead widget before the fixture's teardown.
    SetMainForm(&MainWindow);
}

// Existing lines are kept. Entries are appended as Key=Value in the order of the known keys, not
// the table's order. Unknown keys are dropped, and a key is written with its known spelling
// whatever case the table used.
TEST(VersionInfo, ReadsTheKeysInTheirOrderFromTheProgramsTable) {
    SetApplicationVersionTable(TVersionTable{
        {"PubDate", "2026"}, {"Unknown", "x"}, {"companyname", "Quorvex"}, {"FileVersion", "3.0.0.1"}});
    QStringList lines{"kept"};
    TAboutBox::GetVersionInfo(lines);
    EXPECT_EQ(lines, (QStringList{"kept", "CompanyName=Quorvex", "FileVersion=3.0.0.1", "PubDate=2026"}));
    // With the table unset, the lookup falls back to the executable's own data, which this test
    // binary lacks.
    SetApplicationVersionTable(std::nullopt);

    // The test executable is neither program, so it holds no version data of its own.
    lines.clear();
    TAboutBox::GetVersionInfo(lines);
    EXPECT_TRUE(lines.isEmpty());

    // Both built-in tables share the build's version text but differ in internal name and
    // description. Every entry uses a known key with a non-empty value, and an absent key such as
    // Comments reads back empty.
    const TVersionTable tavelin = ProgramVersionTable(TProgram::Tavelin);
    const TVersionTable framory = ProgramVersionTable(TProgram::Framory);
    EXPECT_EQ(VersionValue(tavelin, "FileVersion"), QStringLiteral(TAVELIN_VERSION_TEXT));
    EXPECT_EQ(VersionValue(framory, "FileVersion"), QStringLiteral(TAVELIN_VERSION_TEXT));
    EXPECT_EQ(VersionValue(tavelin, "InternalName"), QStringLiteral("Tavelin"));
    EXPECT_EQ(VersionValue(framory, "InternalName"), QStringLiteral("Framory"));
    EXPECT_NE(VersionValue(tavelin, "FileDescription"), VersionValue(framory, "FileDescription"));
    EXPECT_EQ(VersionValue(tavelin, "Comments"), QString());
    for (const TVersionValue& v : tavelin) {
        EXPECT_TRUE(VersionKeys().contains(v.Key)) << v.Key.toStdString();
        EXPECT_FALSE(v.Value.isEmpty()) << v.Key.toStdString();
    }
}

TEST(FileDialogs, CaptureAndPictureDialogsDecideIconsByNamesAlone) {
    // Whether the file dialog that comes up carries the name-only provider; it is cancelled.
    const auto nameOnly = [](const std::function<void()>& open) {
        bool found = false;
        QTimer::singleShot(0, [&found] {
            QFileDialog* dialog = nullptr;
            WaitUntil(
                [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); });
            if (!dialog) return;
            found = dynamic_cast<const TNameOnlyIconProvider*>(dialog->iconProvider()) != nullptr;
            dialog->reject();
        });
        open();
        return found;
    };
    TCaptureFileDialog capture;
    EXPECT_TRUE(nameOnly([&] { EXPECT_FALSE(capture.Execute()); }));
    TFileOpenDialog picture;
    // Preview is switched on so that the picture dialog is also checked in its preview mode.
    picture.Preview = true;
    EXPECT_TRUE(nameOnly([&] { EXPECT_FALSE(picture.Execute(nullptr)); }));
}
