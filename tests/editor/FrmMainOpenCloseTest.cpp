/*
 * Checks the main window's start-up, opening and closing. It covers how the settings file sets
 * pen, font and placement, and how the placement is written back when the form is destroyed. It
 * also covers what opening a good, foreign, empty, cut-off or over-long file leaves in the window.
 * Forms come from MakeForm, which takes command-line files, or from OpenForm; WriteIni prepares
 * settings before creation, and Setting reads them once the form's scope has ended. Messages
 * collects every message box text, so each test checks that it is empty or holds exactly the
 * expected texts. Some tests need ffmpeg on the path, a screen, and a window manager for shown
 * windows.
 */
#include "FrmMainFixture.h"

#include "platform/widgets/Help.h"
#include "platform/widgets/UpDownEdit.h"
#include "platform/x11/Screen.h"

#include <QProcess>
#include <QTest>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

// With no settings file written, the window is 800 x 600 and centred at ((width - 800) / 2,
// (height - 600) / 2), with a black pen 3 wide and a bold 14-point Times New Roman font.
TEST_F(FrmMainFixture, StartsWithTheDefaultsOfAMissingSettingsFile) {
    auto form = MakeForm();
    EXPECT_EQ(form->windowTitle(), "Tavelin 3 AVI Editor");
    EXPECT_EQ(View(*form).GetDrawColor(), clBlack);
    EXPECT_EQ(View(*form).GetDrawWidth(), 3);
    EXPECT_EQ(View(*form).GetTextFont().Name, "Times New Roman");
    EXPECT_EQ(View(*form).GetTextFont().Size, 14);
    EXPECT_EQ(View(*form).GetTextFont().Style, fsBold);
    EXPECT_EQ(form->size(), QSize(800, 600));
    const QSize screen = ScreenSize();
    EXPECT_EQ(form->pos(), QPoint((screen.width() - 800) / 2, (screen.height() - 600) / 2));
    // With no file opened yet the count is 0; after a Close it is -1, so the two empty states
    // differ.
    EXPECT_EQ(form->Edits().EditFrameCount, 0);
    EXPECT_FALSE(Enabled(*form, "FileClose1"));
    EXPECT_FALSE(Enabled(*form, "Play"));
    EXPECT_TRUE(Messages.empty());
}

// An unreadable colour used to end creation early: the other keys and the file on the command line
// were lost.
TEST_F(FrmMainFixture, AnUnreadableColourTakesBlackAndCreationGoesOn) {
    WriteIni("[AviSettings]\nDrawColor=notacolour\nDrawWidth=7\nWidth=640\nHeight=500\nTop=-20\nLeft=-5\n"
             "PanelWidth=300\nSavePath=/somewhere\n");
    // The recording named on the command line still opens after the settings are read, although
    // DrawColor cannot be parsed.
    auto form = MakeForm({Recording(30)});
    EXPECT_EQ(View(*form).GetDrawColor(), clBlack);
    EXPECT_EQ(View(*form).GetDrawWidth(), 7);
    EXPECT_EQ(form->size(), QSize(640, 500));
    EXPECT_EQ(form->pos(), QPoint(0, 0)) << "a negative top and left are set to 0";
    EXPECT_EQ(form->GetSavePath(), "/somewhere");
    EXPECT_EQ(form->Edits().EditFrameCount, 30) << "the command-line file is opened";
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FrmMainFixture, WritesItsPlacementWhenDestroyedAndAMissingCommandLineFileIsPassedOver) {
    WriteIni("[AviSettings]\nDrawColor=clRed\nWidth=700\nHeight=520\nTop=30\nLeft=40\n");
    {
        // A command-line file that does not exist leaves no file open and shows no message.
        auto form = MakeForm({Dir.path() + "/missing.avi"});
        EXPECT_EQ(View(*form).GetDrawColor(), clRed);
        EXPECT_FALSE(form->FileOpen());
        EXPECT_TRUE(Messages.empty());
        // The form writes its placement when it is destroyed, so the move comes inside the scope
        // and Setting is read only after the closing brace.
        form->move(50, 60);
    }
    EXPECT_EQ(Setting("Left"), "50");
    EXPECT_EQ(Setting("Top"), "60");
    EXPECT_EQ(Setting("Width"), "700");
    EXPECT_EQ(Setting("Height"), "520");
    // Maximized is written as 0 for a window never maximised, and PanelWidth is written although
    // the settings file had none.
    EXPECT_EQ(Setting("Maximized"), "0");
    EXPECT_NE(Setting("PanelWidth"), "<none>");
}

// Opening puts the file name in the title, the count in Label2 and position one in the box, with
// 100 % zoom and tool 0; StepPos is -1 because position 0 has no steps.
TEST_F(FrmMainFixture, OpeningShowsTheFirstPageAndTheCounts) {
    auto form = OpenForm(Recording(30));
    EXPECT_EQ(form->windowTitle(), "Tavelin 3 AVI Editor - rec30.avi");
    EXPECT_EQ(form->GetFileName(), Recording(30));
    EXPECT_EQ(Part<QLabel>(*form, "Label2")->text(), "30");
    EXPECT_EQ(Part<QLineEdit>(*form, "Edit4")->text(), "1");
    EXPECT_EQ(Part<QComboBox>(*form, "ComboBox1")->currentText(), "100 %");
    EXPECT_EQ(View(*form).GetZoomPercent(), 100);
    EXPECT_EQ(View(*form).GetTool(), 0);
    EXPECT_EQ(form->Edits().CurFrame, 0);
    EXPECT_EQ(form->Edits().StepPos, -1);
    EXPECT_EQ(form->GetPageFirst(), 0);
    // Each of the twelve cells of the first page shows its own position, 0 to 11.
    for (int cell = 0; cell < 12; ++cell)
        EXPECT_TRUE(ShowsPosition(form->PageBitmap(cell).pixel(5, 5), cell)) << cell;
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), 0));
    EXPECT_TRUE(Enabled(*form, "FileClose1"));
    EXPECT_TRUE(Enabled(*form, "Play"));
    EXPECT_FALSE(Enabled(*form, "StopPlay"));
    // FirstFrame is off at position 0, and NextPage is on because 30 positions fill more than one
    // page.
    EXPECT_FALSE(Enabled(*form, "FirstFrame"));
    EXPECT_TRUE(Enabled(*form, "NextPage"));
}

// A refused open must leave everything of the previous file as it was: its name, the dialog's
// name, the title and position 7.
TEST_F(FrmMainFixture, AFileThatIsNoAviIsRefusedAndThePreviousOneStays) {
    auto form = OpenForm(Recording(30));
    form->GoToFrame(7);
    const QString fake = Dir.path() + "/movie.avi";
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The start of an MP4 file: a box of type "ftyp".
        f.write(QByteArray("\0\0\0\x18"
                           "ftypisom\0\0\x02\0isomiso2",
                           24) +
                QByteArray(2000, 'x'));
    }
    Open(*form, fake);
    // The refusal shows as exactly one warning, not an error.
    ASSERT_EQ(MessageTexts(), QStringList{"Error opening AVI file"});
    EXPECT_EQ(Messages[0].Type, mtWarning);
    EXPECT_EQ(form->GetFileName(), Recording(30));
    EXPECT_EQ(form->OpenDialog.FileName, Recording(30));
    EXPECT_EQ(form->windowTitle(), "Tavelin 3 AVI Editor - rec30.avi");
    EXPECT_EQ(form->Edits().CurFrame, 7);
    // The reader is back on the previous file: moving decodes its frames.
    form->GoToFrame(20);
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), 20));
}

// A file of no frames opens without a message and stays open with count 0, but every move and Play
// is disabled.
TEST_F(FrmMainFixture, AFileOfNoFramesHasNoCurrentPositionAndOnlyOpenAndCloseAct) {
    auto form = OpenForm(Recording(0));
    ASSERT_TRUE(Messages.empty()) << qPrintable(MessageTexts().join(", "));
    EXPECT_TRUE(form->FileOpen());
    EXPECT_EQ(form->Edits().EditFrameCount, 0);
    EXPECT_TRUE(Enabled(*form, "FileClose1"));
    for (const char* name : {"FirstFrame", "PrevPage", "PreviousFrame", "NextFrame", "NextPage", "LastFrame",
                             "SelectFrame", "Play"})
        EXPECT_FALSE(Enabled(*form, name)) << name;
    // Calling the moves directly, a timer tick and a typed number must all do nothing and raise no
    // message. Rendering and grabbing the view must still work with no frame to show.
    form->GoToFrame(0);
    Command(*form, "LastFrame");
    Command(*form, "NextPage");
    Tick(*form);
    Part<QLineEdit>(*form, "Edit4")->setText("1");
    EXPECT_FALSE(View(*form).RenderView(QRect(0, 0, 10, 10)).isNull());
    (void)Part<TPaintBox>(*form, "PaintBox1")->grab();
    EXPECT_TRUE(Messages.empty());
    Command(*form, "FileClose1");
    EXPECT_FALSE(form->FileOpen());
}

// Close resets the zoom to 100 %, the count to -1, both number fields to 0 and the title to the
// bare name, whatever position and zoom were set before.
TEST_F(FrmMainFixture, CloseEmptiesTheWindow) {
    auto form = OpenForm(Recording(30));
    Part<QComboBox>(*form, "ComboBox1")->setCurrentIndex(7);
    ZoomChosen(*form);
    form->GoToFrame(13);
    Command(*form, "FileClose1");
    UpdateActions(*form);
    EXPECT_FALSE(form->FileOpen());
    EXPECT_TRUE(form->GetFileName().isEmpty());
    EXPECT_EQ(form->Edits().EditFrameCount, -1);
    EXPECT_EQ(Part<QLineEdit>(*form, "Edit4")->text(), "0");
    EXPECT_EQ(Part<QLabel>(*form, "Label2")->text(), "0");
    EXPECT_EQ(Part<QComboBox>(*form, "ComboBox1")->currentText(), "100 %");
    EXPECT_EQ(form->windowTitle(), "Tavelin 3 AVI Editor");
    EXPECT_FALSE(Enabled(*form, "FileClose1"));
    EXPECT_FALSE(Enabled(*form, "SelectFrame"));
    // Nothing is painted from the old page, and navigation does nothing.
    form->GoToFrame(2);
    EXPECT_EQ(form->Edits().CurFrame, 0);

    // A later open after Close fills the labels and view as in a fresh window.
    Open(*form, Recording(20));
    EXPECT_EQ(Part<QLabel>(*form, "Label2")->text(), "20");
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), 0));
}

TEST_F(FrmMainFixture, ContentsOpensTheManualAtItsStart) {
    QUrl opened;
    // The help opener is swapped so no browser starts; the previous opener is kept and put back at
    // the end.
    const THelpOpener previous = SetHelpOpener([&](const QUrl& url) {
        opened = url;
        return true;
    });
    auto form = MakeForm();
    // The manual both programs share, in the program's folder.
    const QString manual = Dir.path() + "/Tavelin.html";
    // An empty file is enough, since only the URL handed to the opener is checked.
    QFile(manual).open(QIODevice::WriteOnly);
    form->Action("Contents1")->trigger();
    EXPECT_EQ(opened.toLocalFile(), manual);
    EXPECT_TRUE(opened.fragment().isEmpty());
    // F1 opens it at the editor's pages, from the window and from a control in it alike.
    THelpKey helpKey(form->GetHelpFile());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    for (QWidget* target :
         {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(Part<QLineEdit>(*form, "Edit4"))}) {
        opened.clear();
        // F1 on the form and on Edit4 must both reach the same manual with fragment 3100, whereas
        // Contents opens it with none.
        QTest::keyClick(target, Qt::Key_F1);
        EXPECT_EQ(opened.toLocalFile(), manual);
        EXPECT_EQ(opened.fragment(), QStringLiteral("3100"));
    }
    SetHelpOpener(previous);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FrmMainFixture, OpensARecordingWhoseRecorderWasKilled) {
    const QString file = Dir.path() + "/killed.avi";
    ASSERT_TRUE(WriteKilledRecording(file, QSize(64, 48), 10, 25));
    auto form = OpenForm(file);
    ASSERT_TRUE(Messages.empty()) << qPrintable(MessageTexts().join(", "));
    // Only bounds are checked on the count, between 1 and 25, not an exact number.
    const int count = form->Edits().Count();
    // Frames still in the writer's buffers when it died are lost; those on disk are there.
    EXPECT_GT(count, 0);
    EXPECT_LE(count, 25);
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), 0));
    // The last position, count - 1, must also decode, so reading reaches the last frame that is on
    // disk.
    Command(*form, "LastFrame");
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), count - 1));
}

TEST_F(FrmMainFixture, AFileOfMoreThan32767FramesIsRefusedAndThePreviousFileIsBack) {
    const auto makeFile = [&](const QString& name, const QString& seconds) {
        const QString file = Dir.path() + "/" + name;
        // ffmpeg makes a 16 x 16 grey film at 1000 frames a second, so 32.767 s gives 32767 frames
        // and 32.768 s gives one too many; its exit code must be 0.
        EXPECT_EQ(QProcess::execute("ffmpeg",
                                    {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                     "color=c=gray:s=16x16:r=1000:d=" + seconds, "-c:v", "msvideo1", file}),
                  0);
        return file;
    };
    const QString longest = makeFile("longest.avi", "32.767");
    const QString tooLong = makeFile("toolong.avi", "32.768");

    auto form = OpenForm(longest);
    ASSERT_TRUE(Messages.empty()) << qPrintable(MessageTexts().join(", "));
    EXPECT_EQ(form->Edits().EditFrameCount, 32767);
    // The arrows' maximum follows the count up to the largest allowed.
    EXPECT_EQ(Part<TUpDown>(*form, "UpDown4")->Max(), 32767);

    Open(*form, Recording(30));
    form->GoToFrame(9);
    // Opening the over-long file from rec30 at position 9 shows the error and brings back rec30 at
    // 9; NextPage from 9 then lands on 21.
    Open(*form, tooLong);
    ASSERT_EQ(MessageTexts(),
              QStringList{"This editor allows opening avi files with a maximum of 32767 frames\r\n"
                          "This file has 32768frames, closing the file"});
    EXPECT_EQ(Messages[0].Type, mtError);
    EXPECT_EQ(form->GetFileName(), Recording(30));
    EXPECT_EQ(form->OpenDialog.FileName, Recording(30));
    EXPECT_EQ(form->Edits().EditFrameCount, 30);
    EXPECT_EQ(form->Edits().CurFrame, 9);
    Command(*form, "NextPage");
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), 21)) << "the reader is on the previous file again";

    // With no file open before, none is open after.
    auto fresh = OpenForm(tooLong);
    EXPECT_FALSE(fresh->FileOpen());
    EXPECT_EQ(fresh->windowTitle(), "Tavelin 3 AVI Editor");
}

TEST_F(FrmMainFixture, AMaximisedWindowOpensMaximisedAndKeepsItsRestoredPlacement) {
    WriteIni("[AviSettings]\nWidth=640\nHeight=480\nTop=20\nLeft=30\nMaximized=1\n");
    {
        auto form = MakeForm();
        // Maximized=1 maximises the form at creation, even without show. On destruction the
        // restored 640 x 480 is written, not the maximised size.
        EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
    }
    EXPECT_EQ(Setting("Width"), "640");
    EXPECT_EQ(Setting("Height"), "480");
    EXPECT_EQ(Setting("Maximized"), "1");
}

// The placement written is where the window goes at the next start, framed as it was, whether it
// was shown maximised or not.
TEST_F(FrmMainFixture, AShownWindowWritesThePlacementItWillBeRestoredTo) {
    // Both cases run in one test and rewrite the settings each time. The shown window must write
    // back the Left, Top, Width and Height it was given, the place the next start uses.
    for (const bool maximized : {false, true}) {
        SCOPED_TRACE(maximized ? "maximised" : "normal");
        WriteIni(QByteArray("[AviSettings]\nWidth=640\nHeight=480\nTop=20\nLeft=30\nMaximized=") +
                 (maximized ? "1" : "0") + "\n");
        {
            auto form = MakeForm();
            form->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
            EXPECT_EQ(form->isMaximized(), maximized);
        }
        EXPECT_EQ(Setting("Left"), "30");
        EXPECT_EQ(Setting("Top"), "20");
        EXPECT_EQ(Setting("Width"), "640");
        EXPECT_EQ(Setting("Height"), "480");
    }
}
