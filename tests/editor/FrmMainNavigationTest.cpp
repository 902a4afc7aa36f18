/*
 * Drives the main editor window through its navigation commands on generated recordings of 30, 40
 * or 20 positions. The tests check the current position, the page of twelve cells, the frame
 * number box and which actions are enabled. Each test opens a form through the fixture and moves
 * with GoToFrame, named commands, the number box, its arrows or the Goto dialog. It then reads
 * back CurFrame, GetPageFirst and GetPageSlot. Playback tests start the timer and wait on real
 * time with WaitUntil, so they take wall-clock time and depend on the timer's pace.
 */
#include "FrmMainFixture.h"

#include "model/LineStep.h"
#include "platform/widgets/UpDownEdit.h"
#include "support/DesktopSession.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QThread>
#include <QTimer>

// Pages move twelve positions and stop at the ends: from 20 the next page would pass 29, so it
// stops there; from 5 it reaches 17; from 7 the previous page stops at 0.
TEST_F(FrmMainFixture, PagesAndEndsOfThirtyPositions) {
    auto form = OpenForm(Recording(30));
    auto& edits = form->Edits();
    form->GoToFrame(20);
    Command(*form, "NextPage");
    EXPECT_EQ(edits.CurFrame, 29);
    form->GoToFrame(5);
    Command(*form, "NextPage");
    EXPECT_EQ(edits.CurFrame, 17);
    form->GoToFrame(7);
    Command(*form, "PrevPage");
    EXPECT_EQ(edits.CurFrame, 0);

    // LastFrame places the page so that its last cell holds the last position: first 18, slot 11,
    // and 18 + 11 = 29; the number box shows it one-based as 30.
    Command(*form, "LastFrame");
    EXPECT_EQ(form->GetPageFirst(), 18);
    EXPECT_EQ(edits.CurFrame, 29);
    EXPECT_EQ(form->GetPageSlot(), 11);
    EXPECT_EQ(Part<QLineEdit>(*form, "Edit4")->text(), "30");
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), 29));
    // UpdateActions runs before Enabled is read, so the states reflect the position just reached.
    UpdateActions(*form);
    EXPECT_FALSE(Enabled(*form, "NextFrame"));
    EXPECT_FALSE(Enabled(*form, "LastFrame"));
    EXPECT_TRUE(Enabled(*form, "FirstFrame"));
    Command(*form, "FirstFrame");
    EXPECT_EQ(edits.CurFrame, 0);
    EXPECT_EQ(form->GetPageFirst(), 0) << "position 0 lies before the page of 18";
}

// Stepping off a page starts the new page at the new position when twelve more fit (40 positions:
// page 12, slot 0). With 20 positions the page is pulled back to 8 so it ends at 19, which leaves
// 12 in slot 4.
TEST_F(FrmMainFixture, NextFrameOffThePageLoadsTheNextPage) {
    auto forty = OpenForm(Recording(40));
    forty->GoToFrame(11);
    Command(*forty, "NextFrame");
    EXPECT_EQ(forty->GetPageFirst(), 12);
    EXPECT_EQ(forty->GetPageSlot(), 0);

    auto twenty = OpenForm(Recording(20));
    twenty->GoToFrame(11);
    Command(*twenty, "NextFrame");
    EXPECT_EQ(twenty->GetPageFirst(), 8);
    EXPECT_EQ(twenty->GetPageSlot(), 4);
    EXPECT_EQ(twenty->Edits().CurFrame, 12);
    EXPECT_TRUE(ShowsPosition(ViewCentre(*twenty), 12));
}

// StepPos is the last done step of the current position. Arriving at position 0, which has two
// steps, makes it 1, so all are done. At position 1, which has none, it is -1.
TEST_F(FrmMainFixture, ArrivingAtAPositionCountsAllItsStepsDone) {
    auto form = OpenForm(Recording(30));
    auto& edits = form->Edits();
    edits.CurrentSteps().Add(std::make_unique<TLineStep>());
    edits.CurrentSteps().Add(std::make_unique<TLineStep>());
    edits.StepPos = 0;
    form->GoToFrame(1);
    EXPECT_EQ(edits.StepPos, -1);
    form->GoToFrame(0);
    EXPECT_EQ(edits.StepPos, 1);
}

TEST_F(FrmMainFixture, TheFrameNumberBoxRefusesWhatIsNoPosition) {
    auto form = OpenForm(Recording(30));
    form->GoToFrame(4);
    // The box is one-based: typing 12 goes to position 11 and sets the arrows to 12.
    Part<QLineEdit>(*form, "Edit4")->setText("12");
    EXPECT_EQ(form->Edits().CurFrame, 11);
    EXPECT_EQ(Part<TUpDown>(*form, "UpDown4")->Position(), 12);
    // Zero, one past the count, empty text and text with a non-digit each give one message, put
    // back the last valid text and leave the position as it was.
    for (const char* typed : {"0", "31", "", "1a"}) {
        Messages.clear();
        Part<QLineEdit>(*form, "Edit4")->setText(typed);
        EXPECT_EQ(MessageTexts(), QStringList{"Invalid frame number"}) << typed;
        EXPECT_EQ(Part<QLineEdit>(*form, "Edit4")->text(), "12") << typed;
        EXPECT_EQ(form->Edits().CurFrame, 11);
    }
    // The arrows move the number and the view with it, kept within the positions.
    Messages.clear();
    Part<TUpDown>(*form, "UpDown4")->Step(1);
    EXPECT_EQ(Part<QLineEdit>(*form, "Edit4")->text(), "13");
    EXPECT_EQ(form->Edits().CurFrame, 12);
    // At the last position the up arrow cannot pass 30, and it gives no message.
    Command(*form, "LastFrame");
    Part<TUpDown>(*form, "UpDown4")->Step(1);
    EXPECT_EQ(Part<QLineEdit>(*form, "Edit4")->text(), "30");
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FrmMainFixture, GotoFrameAsksForANumberInRange) {
    auto form = OpenForm(Recording(30));
    form->GoToFrame(2);
    QString caption, prompt, shown;
    QString answer = "17";
    form->Seams.InputQuery = [&](const QString& c, const QString& p, QString& value) {
        caption = c;
        prompt = p;
        shown = value;
        value = answer;
        return true;
    };
    // The prompt shows the current position one-based (3 for position 2) and the range 1 to the
    // count; the answer 17 lands on position 16.
    Command(*form, "SelectFrame");
    EXPECT_EQ(caption, "Goto frame");
    EXPECT_EQ(prompt, "Select frame to go (1 to 30)");
    EXPECT_EQ(shown, "3");
    EXPECT_EQ(form->Edits().CurFrame, 16);
    // Out-of-range and non-numeric answers each warn once and leave the position at 16.
    for (const char* bad : {"0", "31", "seven"}) {
        Messages.clear();
        answer = bad;
        Command(*form, "SelectFrame");
        EXPECT_EQ(MessageTexts(), QStringList{"Invalid frame number"}) << bad;
        EXPECT_EQ(form->Edits().CurFrame, 16);
    }
}

// From index 9, a single ZoomIn reaches 500 % and disables ZoomIn; from index 1, ZoomOut reaches
// 10 % and disables ZoomOut.
TEST_F(FrmMainFixture, ZoomStepsThroughTheBoxAndStopsAtItsEnds) {
    auto form = OpenForm(Recording(30));
    Part<QComboBox>(*form, "ComboBox1")->setCurrentIndex(9);
    ZoomChosen(*form);
    Command(*form, "ZoomIn");
    EXPECT_EQ(Part<QComboBox>(*form, "ComboBox1")->currentText(), "500 %");
    EXPECT_EQ(View(*form).GetZoomPercent(), 500);
    UpdateActions(*form);
    EXPECT_FALSE(Enabled(*form, "ZoomIn"));
    Part<QComboBox>(*form, "ComboBox1")->setCurrentIndex(1);
    Command(*form, "ZoomOut");
    EXPECT_EQ(View(*form).GetZoomPercent(), 10);
    UpdateActions(*form);
    EXPECT_FALSE(Enabled(*form, "ZoomOut"));
    form->GoToFrame(20);
    EXPECT_EQ(View(*form).GetZoomPercent(), 10) << "the zoom stays across moves";
}

// Playback ticks and keys used to move the position under a running drag, which then went on
// working on another position's step.
TEST_F(FrmMainFixture, NothingMovesThePositionWhileADragBuildsAStep) {
    auto form = OpenForm(Recording(30));
    form->GoToFrame(3);
    // While the drag runs, commands, a click on the paint box and a typed number all leave
    // position 3 and page 0; once it ends, NextFrame acts again.
    StartStepFreeDrag(*form);
    Command(*form, "NextFrame");
    Command(*form, "LastFrame");
    form->PaintBox1MouseDown(300, 300);
    Part<QLineEdit>(*form, "Edit4")->setText("9");
    EXPECT_EQ(form->Edits().CurFrame, 3);
    EXPECT_EQ(form->GetPageFirst(), 0);
    EndStepFreeDrag(*form);
    Command(*form, "NextFrame");
    EXPECT_EQ(form->Edits().CurFrame, 4);

    // A drag on the last position: the view and the red frame stay on it.
    Command(*form, "LastFrame");
    // LastFrame on the last position during a drag keeps slot 11 and the view on 29.
    StartStepFreeDrag(*form);
    Command(*form, "LastFrame");
    EXPECT_EQ(form->Edits().CurFrame, 29);
    EXPECT_EQ(form->GetPageSlot(), 11);
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), 29));
    EndStepFreeDrag(*form);
}

// Playing starts at 27, so reaching a lower position shows the play wrapped past the last one; the
// 100 ms interval comes from the file's pace.
TEST_F(FrmMainFixture, PlaybackLoopsAtTheFilesPace) {
    auto form = OpenForm(Recording(30));
    form->GoToFrame(27);
    form->Action("Play")->trigger();
    EXPECT_TRUE(form->Playing());
    EXPECT_EQ(Part<QTimer>(*form, "Timer1")->interval(), 100) << "10 frames a second";
    EXPECT_FALSE(Enabled(*form, "Play"));
    EXPECT_TRUE(Enabled(*form, "StopPlay"));
    // Each wait gives up after 20000 ms, and the assertion then ends the test.
    ASSERT_TRUE(WaitUntil([&] { return form->Edits().CurFrame < 27; }, 20000));
    // Past a page change whose frames were decoded ahead: every cell shows its own position.
    ASSERT_TRUE(WaitUntil([&] { return form->GetPageFirst() == 12; }, 20000));
    Command(*form, "StopPlay");
    EXPECT_TRUE(ShowsPosition(ViewCentre(*form), form->Edits().CurFrame));
    // Page 12 holds positions 12 to 23, one per cell, even though they were decoded ahead of the
    // page change.
    for (int cell = 0; cell < 12; ++cell)
        EXPECT_TRUE(ShowsPosition(form->PageBitmap(cell).pixel(2, 2), 12 + cell)) << cell;
    Command(*form, "Play");

    // Closing does not stop playing: a file opened meanwhile plays at once.
    Command(*form, "FileClose1");
    // The timer keeps running through Close, so the newly opened file advances without a new Play.
    Open(*form, Recording(40));
    ASSERT_TRUE(WaitUntil([&] { return form->Edits().CurFrame > 0; }, 20000));
    form->Action("StopPlay")->trigger();
    EXPECT_FALSE(form->Playing());
    EXPECT_FALSE(Part<QTimer>(*form, "Timer1")->isActive());
}

// The tool bar's buttons follow each playback step: leaving the first position enables the moves
// back, reaching the last one disables the moves on.
TEST_F(FrmMainFixture, TheCommandsFollowThePositionDuringPlayback) {
    // The enabled states are read during playback without calling UpdateActions, so each tick has
    // to refresh them itself.
    auto form = OpenForm(Recording(20));
    EXPECT_FALSE(Enabled(*form, "FirstFrame"));
    form->Action("Play")->trigger();
    ASSERT_TRUE(WaitUntil([&] { return form->Edits().CurFrame > 0; }, 20000));
    EXPECT_TRUE(Enabled(*form, "FirstFrame"));
    EXPECT_TRUE(Enabled(*form, "PreviousFrame"));
    ASSERT_TRUE(WaitUntil([&] { return form->Edits().CurFrame == 19; }, 20000));
    EXPECT_FALSE(Enabled(*form, "NextFrame"));
    EXPECT_FALSE(Enabled(*form, "LastFrame"));
    form->Action("StopPlay")->trigger();
}

// At 10 frames a second, 550 ms is a little over five frame times, so the first tick after the
// sleep is expected at position 4 or later.
TEST_F(FrmMainFixture, ALateTickShowsThePositionDueNow) {
    auto form = OpenForm(Recording(40));
    form->Action("Play")->trigger();
    // The window is held up for five frame times: the next tick goes on to the position due then,
    // not to the next one.
    QThread::msleep(550);
    ASSERT_TRUE(WaitUntil([&] { return form->Edits().CurFrame > 0; }, 20000));
    EXPECT_GE(form->Edits().CurFrame, 4);
    Command(*form, "StopPlay");
}
