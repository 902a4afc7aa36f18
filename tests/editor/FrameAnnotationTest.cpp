/*
 * Drives the main window's annotation tools on a five-frame test recording, then checks the stored
 * draw steps, the frame view, the settings file and the saved pictures. The fixture builds the
 * window on a temporary settings file and program folder. It answers every message box with Answer
 * while recording the request, and replaces the save dialog with the path in Saved. Mouse drags go
 * straight to the frame view's press, move and release handlers, so no real input events are
 * involved. Zoom sets the combo index and then calls ZoomChosen. Trigger refreshes action states
 * before firing an action.
 */
#include "editor/FrmMain.h"
#include "editor/OptionsDlg.h"
#include "editor/PageGeometry.h"
#include "editor/PaintBox.h"
#include "model/DrawSteps.h"
#include "pickers/ColorBox.h"
#include "platform/IniFile.h"
#include "platform/WinMath.h"
#include "platform/widgets/ColorDialog.h"
#include "platform/widgets/FontDialog.h"
#include "platform/widgets/MessageHandlerScope.h"
#include "platform/widgets/ShortCutDispatcher.h"
#include "platform/x11/ShortCut.h"
#include "support/FrmMainReach.h"
#include "support/TestPictureAvi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace FrmMainReach;

namespace {

// Finds a percent's position in PageGeometry::ZoomTable by linear search. A percent the table
// lacks gives the table's size, so callers pass only percents the table holds.
int ZoomIndex(int percent) {
    const auto& table = PageGeometry::ZoomTable;
    return static_cast<int>(std::find(table.begin(), table.end(), percent) - table.begin());
}

class FrameAnnotation : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    std::vector<TMessageRequest> Messages;
    // Returned by every message box. Tests set it before a call to choose the reply, for example
    // mrCancel to stop a save.
    int Answer = mrOk;
    // Members are initialised in declaration order, so Messages and Answer exist before this
    // handler can run. It stays installed for the whole test.
    TMessageHandlerScope Scope{[this](TMessageRequest& request) {
        Messages.push_back(request);
        return Answer;
    }};
    // Members are destroyed in reverse order, so the window goes before Scope and Dir. Any message
    // box raised while it closes still reaches the handler, and its files still exist.
    std::unique_ptr<TFrmMain> Form;
    // The path the stubbed save dialog returns. It stays empty until a test sets it.
    QString Saved;

    QString IniPath() const { return Dir.path() + "/Framory.ini"; }
    QString Avi() const { return Dir.path() + "/five.avi"; }

    // Writes the five-frame recording and creates the prog folder, which is passed as the window's
    // program folder. Then it opens the recording.
    void SetUp() override {
        ASSERT_TRUE(WriteTestPictureAvi(Avi(), 5));
        QDir().mkpath(Dir.path() + "/prog");
        Open({Avi()});
    }
    // Replacing Form destroys any earlier window, and the save-dialog seam belongs to each window,
    // so it is set again here. Showing the window and processing events lets layout and the first
    // paint finish before a test reads the view.
    void Open(const QStringList& arguments) {
        Form = std::make_unique<TFrmMain>(IniPath(), Dir.path() + "/prog/", arguments);
        View(*Form).AnnotationSeams.RunSaveDialog = [this](const QString&) { return Saved; };
        Form->resize(900, 700);
        Form->show();
        QApplication::processEvents();
    }
    void Zoom(int percent) {
        Part<QComboBox>(*Form, "ComboBox1")->setCurrentIndex(ZoomIndex(percent));
        ZoomChosen(*Form);
        QApplication::processEvents();
    }
    // UpdateActions runs first so each action's enabled state matches the current frame and steps.
    // A disabled action is skipped without failing, and the tests rely on that to check that a
    // disabled command does nothing.
    void Trigger(const char* name) {
        UpdateActions(*Form);
        QAction* action = Form->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        if (action->isEnabled()) action->trigger();
    }
    // A drag on the frame view from the first point through the others, the keys held all along.
    void Drag(TShiftState keys, std::initializer_list<QPoint> points) {
        // The press carries ssLeft along with the keys, each move does too, and the release at the
        // last point drops it. A single point gives a press and a release at the same place with
        // no move.
        const QPoint* p = points.begin();
        View(*Form).PaintBox2MouseDown(mbLeft, keys | ssLeft, p->x(), p->y());
        for (++p; p != points.end(); ++p)
            View(*Form).PaintBox2MouseMove(keys | ssLeft, p->x(), p->y());
        const QPoint last = *(points.end() - 1);
        View(*Form).PaintBox2MouseUp(mbLeft, keys, last.x(), last.y());
    }
    const TDrawSteps& Steps() const { return Form->Edits().CurrentSteps(); }
    // Returns nullptr when the step at index is not a T, so callers check it before use.
    template <class T> T* StepAs(int index) const { return dynamic_cast<T*>(Steps().GetItem(index)); }
    // What the view shows in an area, as a fresh paint gives it.
    QImage Shown(const QRect& area) {
        // grab repaints the area, so the image reflects the view's painting at this moment.
        return Part<TPaintBox>(*Form, "PaintBox2")
            ->grab(area)
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

} // namespace

TEST_F(FrameAnnotation, StepsAreStoredAt100PercentAndRubberBandsLeaveNoTrace) {
    Zoom(200);
    Trigger("Rectangle");
    const QRect area(0, 0, 400, 300);
    const QImage before = Shown(area);
    // The middle point (160, 120) lies past the end point, so the band grows and then shrinks.
    // Only the release point becomes the stored end.
    Drag(0, {{101, 51}, {160, 120}, {141, 91}});
    ASSERT_EQ(Steps().Count(), 1);
    auto* shape = StepAs<TEllipseRect>(0);
    ASSERT_NE(shape, nullptr);
    // 50.5 and 25.5 round away from zero.
    EXPECT_EQ(QPoint(shape->StartX, shape->StartY), QPoint(51, 26));
    // 141 and 91 halve to 70.5 and 45.5, which round to 71 and 46.
    EXPECT_EQ(QPoint(shape->EndX, shape->EndY), QPoint(71, 46));
    EXPECT_EQ(shape->Width, 3);
    EXPECT_EQ(shape->Layer, 0);
    // StepPos is the index of the last done step, so one stored step gives 0. An untouched frame
    // gives -1.
    EXPECT_EQ(Form->Edits().StepPos, 0);
    EXPECT_TRUE(Form->GetModified());
    EXPECT_FALSE(View(*Form).Dragging());
    // What the view shows after the drag is what a repaint of the stored step draws: no band is left.
    EXPECT_TRUE(Shown(area) == View(*Form).RenderView(area));
    EXPECT_FALSE(Shown(area) == before);

    // A zoom asked for during a drag waits for its end: the points keep the zoom of the press.
    View(*Form).PaintBox2MouseDown(mbLeft, ssLeft, 20, 20);
    Trigger("ZoomIn");
    EXPECT_EQ(View(*Form).GetZoomPercent(), 200);
    View(*Form).PaintBox2MouseUp(mbLeft, 0, 40, 40);
    EXPECT_EQ(StepAs<TEllipseRect>(1)->EndX, 20);
    // Undo leaves this second rectangle in the list past StepPos, where the next new step goes in
    // front of it.
    Trigger("Undo");

    // At 50 % view points double. Shift keeps the end on the start's row, so (60, 12) stores as
    // (120, 20) rather than (120, 24).
    Zoom(50);
    Trigger("Line");
    Drag(ssShift, {{10, 10}, {60, 12}});
    auto* line = StepAs<TLineStep>(1);
    ASSERT_EQ(Steps().Count(), 3) << "the line in front of the undone rectangle";
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(QPoint(line->StartX, line->StartY), QPoint(20, 20));
    EXPECT_EQ(QPoint(line->EndPoint.X, line->EndPoint.Y), QPoint(120, 20));
}

TEST_F(FrameAnnotation, UndoAndRedoMoveTheStepPositionOfTheCurrentFrame) {
    Form->GoToFrame(2);
    EXPECT_FALSE(Form->Action("Undo")->isEnabled());
    for (int i = 0; i < 5; ++i)
        Drag(0, {{10 + 10 * i, 10}, {20 + 10 * i, 30}});
    // Five drags made steps 0 to 4, so StepPos is 4 and there is nothing to redo.
    UpdateActions(*Form);
    EXPECT_TRUE(Form->Action("Undo")->isEnabled());
    EXPECT_FALSE(Form->Action("Redo")->isEnabled());
    Trigger("Undo");
    Trigger("Undo");
    EXPECT_EQ(Form->Edits().StepPos, 2);
    // A pointer to the first undone step is kept, so that after the insert the same object can be
    // found one place further on.
    const TDrawStep* undone = Steps().GetItem(3);
    // A new step goes in front of the undone ones, which redo brings back after it.
    Drag(0, {{100, 100}, {120, 120}});
    EXPECT_EQ(Steps().Count(), 6);
    EXPECT_EQ(Form->Edits().StepPos, 3);
    EXPECT_EQ(Steps().GetItem(4), undone);
    Trigger("Redo");
    Trigger("Redo");
    EXPECT_EQ(Form->Edits().StepPos, 5);
    UpdateActions(*Form);
    EXPECT_FALSE(Form->Action("Redo")->isEnabled());
    // A disabled Redo's shortcut undoes nothing either.
    Trigger("Redo");
    EXPECT_EQ(Form->Edits().StepPos, 5);
    // Another frame keeps its own history.
    Form->GoToFrame(0);
    EXPECT_EQ(Form->Edits().StepPos, -1);
    UpdateActions(*Form);
    EXPECT_FALSE(Form->Action("Undo")->isEnabled());
}

TEST_F(FrameAnnotation, TheTextEntryShowsWhatIsTypedWhereTheStepDrawsItAtTheZoom) {
    // A colour that the test picture does not hold, so that only the text is of it.
    constexpr TColor Ink = 0x563412;
    // The stub stands in for the font dialog and reports acceptance with the ink colour set.
    // Textstyle1 below runs it.
    View(*Form).AnnotationSeams.RunFontDialog = [](TFontDialog& dialog, QWidget*) {
        dialog.Font.Color = Ink;
        return true;
    };
    Trigger("Textstyle1");
    Zoom(200);
    Trigger("Text");
    Drag(0, {{40, 60}});
    ASSERT_TRUE(View(*Form).TextEntryOpen());
    // The entry box opens with its top-left corner at the click, in view coordinates.
    EXPECT_EQ(View(*Form).EditBounds().topLeft(), QPoint(40, 60));
    Part<QLineEdit>(*Form, "Edit3")->setText("Hij");
    const QRect area(30, 50, View(*Form).EditBounds().width() - 5, View(*Form).EditBounds().height() + 20);
    // Collects every pixel of exactly the ink colour in row order, so two images can be compared
    // by where the text lies.
    auto ink = [&](const QImage& image) {
        std::vector<QPoint> points;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == ToQColor(Ink).rgb()) points.emplace_back(x, y);
        return points;
    };
    // The caret, at the end of the text, is no part of the comparison.
    Part<QLineEdit>(*Form, "Edit3")->clearFocus();
    // The ink while the entry is still open, before End1 stores the step.
    const auto typed = ink(Shown(area));
    Part<QAction>(*Form, "End1")->trigger();
    EXPECT_FALSE(View(*Form).TextEntryOpen());
    auto* text = StepAs<TTextStep>(0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, QStringLiteral("Hij"));
    // The click (40, 60) at 200 % stores as (20, 30).
    EXPECT_EQ(QPoint(text->StartX, text->StartY), QPoint(20, 30));
    // The step takes its size from the view's text font.
    EXPECT_EQ(text->Font.Size, View(*Form).GetTextFont().Size);
    const auto drawn = ink(Shown(area));
    EXPECT_FALSE(drawn.empty());
    EXPECT_EQ(typed, drawn);

    // New line: the next step straight below, a line of the zoomed font lower.
    Drag(0, {{40, 200}});
    // The box's height at 200 % is the line step, measured in view pixels.
    const int lineHeight = View(*Form).EditBounds().height();
    Part<QLineEdit>(*Form, "Edit3")->setText("a");
    Part<QAction>(*Form, "Newline1")->trigger();
    ASSERT_TRUE(View(*Form).TextEntryOpen());
    // The new line starts at view y 200 plus the line height, scaled back to 100 %. With a line
    // height of 30 that is 230 × 100 / 200 = 115.
    EXPECT_EQ(QPoint(StepAs<TTextStep>(2)->StartX, StepAs<TTextStep>(2)->StartY),
              QPoint(20, MulDiv(200 + lineHeight, 100, 200)));
    // Cancel takes the typed step back; redo brings it again.
    Part<QLineEdit>(*Form, "Edit3")->setText("b");
    // Cancel undoes step 2 instead of deleting it: the count stays 3 and StepPos drops to 1, so
    // Redo restores "b".
    Part<QAction>(*Form, "Cancel1")->trigger();
    EXPECT_EQ(Steps().Count(), 3);
    EXPECT_EQ(Form->Edits().StepPos, 1);
    Trigger("Redo");
    EXPECT_EQ(StepAs<TTextStep>(2)->Text, QStringLiteral("b"));

    // A new zoom ends an open entry: the box would stand where the old zoom put its step.
    Drag(0, {{40, 300}});
    Part<QLineEdit>(*Form, "Edit3")->setText("c");
    Zoom(100);
    EXPECT_FALSE(View(*Form).TextEntryOpen());
    EXPECT_EQ(StepAs<TTextStep>(3)->Text, QStringLiteral("c"));
}

TEST_F(FrameAnnotation, TheFramePictureHoldsTheDoneStepsAt100Percent) {
    Zoom(300);
    // The drag from (90, 90) to (150, 150) would make the second rectangle (50, 50) to (70, 70) at
    // 100 %, and Undo takes it back.
    Drag(ssCtrl, {{30, 30}, {90, 90}}); // a filled rectangle (10, 10) to (30, 30) at 100 %
    Drag(ssCtrl, {{150, 150}, {210, 210}});
    Trigger("Undo");
    Saved = Dir.path() + "/frame.png";
    // MenuItem2 writes the frame picture to the path the stubbed save dialog returns. The
    // extension chooses the format.
    Trigger("MenuItem2");
    QImage file(Saved);
    ASSERT_FALSE(file.isNull());
    // The file has the frame's size at 100 %, whatever the zoom.
    EXPECT_EQ(file.size(), QSize(320, 240));
    const QImage picture = View(*Form).FramePicture();
    EXPECT_TRUE(file.convertToFormat(QImage::Format_RGB32) == picture);
    // (20, 20) lies inside the filled rectangle.
    EXPECT_EQ(picture.pixel(20, 20), qRgb(0, 0, 0));
    // The undone step is not in it.
    EXPECT_EQ(picture.pixel(60, 60), Form->PageBitmap(0).pixel(60, 60));

    // Every format by its extension; JPEG keeps the picture within its losses, GIF within its palette.
    for (const char* name : {"frame.bmp", "frame.gif", "frame.jpg"}) {
        Saved = Dir.path() + "/" + name;
        Trigger("MenuItem2");
        const QImage read = QImage(Saved).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(read.size(), picture.size()) << name;
        qint64 difference = 0;
        for (int y = 0; y < read.height(); ++y)
            for (int x = 0; x < read.width(); ++x) {
                const QRgb a = read.pixel(x, y), b = picture.pixel(x, y);
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                              std::abs(qBlue(a) - qBlue(b));
            }
        // Integer division turns the total into a mean per colour channel. For 320 × 240 pixels
        // the total must stay under 12 × 230400.
        EXPECT_LT(difference / (read.width() * read.height() * 3), 12) << name;
        // BMP keeps every pixel, so it must match exactly.
        if (QByteArray(name).endsWith("bmp")) EXPECT_TRUE(read == picture);
    }
    Trigger("Copyscreenshot1");
    EXPECT_TRUE(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32) == picture);

    // Without a file there is no frame to save.
    Answer = mrNo;
    Command(*Form, "FileClose1");
    ASSERT_FALSE(Form->FileOpen());
    Saved = Dir.path() + "/none.png";
    // With no file open, neither command may write the path Saved names.
    Command(*Form, "MenuItem2");
    Command(*Form, "Copyscreenshot1");
    EXPECT_FALSE(QFile::exists(Saved));
}

TEST_F(FrameAnnotation, SavePartialSavesTheViewInsideTheFrameAndAClickSavesNothing) {
    Zoom(200);
    Drag(0, {{20, 20}, {80, 70}});
    // Turns on save-partial mode and shows one message about it.
    Command(*Form, "Savepartial1");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.startsWith("Click OK to close this box"));
    EXPECT_TRUE(View(*Form).GetSavePartial());
    // The view is rendered before the selection, as the reference for the saved part.
    const QImage view = View(*Form).RenderView(QRect(0, 0, 200, 200));
    Saved = Dir.path() + "/part.bmp";
    // The drag runs backward from (110, 60) to (10, 10), so corner order does not matter.
    Drag(0, {{110, 60}, {50, 50}, {10, 10}});
    EXPECT_FALSE(View(*Form).GetSavePartial());
    EXPECT_FALSE(View(*Form).Dragging());
    QImage part(Saved);
    // The corners are 10 and 110 across and 10 and 60 down. The part spans 11 to 108 and 11 to 58,
    // one pixel in from each edge.
    ASSERT_EQ(part.size(), QSize(98, 48));
    EXPECT_TRUE(part.convertToFormat(QImage::Format_RGB32) == view.copy(11, 11, 98, 48));
    EXPECT_EQ(Steps().Count(), 1) << "a selection makes no step";

    // A click without a move, and Esc before the press.
    QFile::remove(Saved);
    Command(*Form, "Savepartial1");
    // A press and release with no move ends save-partial mode without writing a file.
    Drag(0, {{30, 30}});
    EXPECT_FALSE(QFile::exists(Saved));
    Command(*Form, "Savepartial1");
    View(*Form).FormKeyDown(0x1B);
    EXPECT_FALSE(View(*Form).GetSavePartial());
}

TEST_F(FrameAnnotation, AStampThatCannotBeDrawnAtThePressMakesNoStep) {
    const QString stamp = Dir.path() + "/prog/stamp.bmp";
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(stamp, "BMP"));
    // Writes the stamp slot 3 with the stamp path, and 0 after the semicolon. That 0 comes back as
    // GetStampTransparent below.
    TIniFile(IniPath()).WriteString("AviSettings", "Image3", stamp + ";0");
    View(*Form).LoadStamps();
    ASSERT_EQ(Part<QMenu>(*Form, "Images1")->actions().size(), 1);
    QAction* item = Part<QMenu>(*Form, "Images1")->actions().value(0);
    // The key is the slot's number, wherever the keyboard is in the frame view.
    EXPECT_EQ(
        TShortCutDispatcher::FindAction(Part<TPaintBox>(*Form, "PaintBox2"), TextToShortCut("Shift+Ctrl+3")),
        item);
    item->trigger();
    // The stamp tool's number as the view reports it.
    EXPECT_EQ(View(*Form).GetTool(), 5);
    EXPECT_EQ(View(*Form).GetStampFile(), stamp);
    EXPECT_EQ(View(*Form).GetStampTransparent(), 0);
    Drag(0, {{10, 10}});
    ASSERT_EQ(Steps().Count(), 1);
    // The click drew the blue stamp at the view point pressed.
    EXPECT_EQ(View(*Form).RenderView(QRect(10, 10, 1, 1)).pixel(0, 0), qRgb(0, 0, 255));

    QFile::remove(stamp);
    // The stamp file is gone, so this press raises one message, makes no step and leaves no drag
    // running.
    Drag(0, {{50, 50}});
    EXPECT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Steps().Count(), 1);
    EXPECT_FALSE(View(*Form).Dragging());
    EXPECT_EQ(Form->Edits().StepPos, 0);
}

TEST_F(FrameAnnotation, ColourWidthAndFontAreWrittenWhenTheyChange) {
    // The colour stub reports acceptance with red. The width stub cancels, and the font stub asks
    // for size 2.
    View(*Form).AnnotationSeams.RunColorDialog = [](TColorDialog& dialog, QWidget*) {
        dialog.Color = clRed;
        return true;
    };
    View(*Form).AnnotationSeams.RunWidthDialog = [](TWidthDlg&) { return int(mrCancel); };
    View(*Form).AnnotationSeams.RunFontDialog = [](TFontDialog& dialog, QWidget*) {
        dialog.Font.Size = 2;
        return true;
    };
    Trigger("Color");
    Trigger("Textstyle1");
    const TIniFile ini(IniPath());
    EXPECT_EQ(ini.ReadString("AviSettings", "DrawColor", ""), QStringLiteral("clRed"));
    EXPECT_EQ(View(*Form).GetDrawColor(), clRed);
    EXPECT_EQ(View(*Form).ViewPen().Color, clRed);
    ASSERT_EQ(Messages.size(), 1u);
    // A requested size of 2 is below the minimum, so 4 is used and reported.
    EXPECT_EQ(Messages[0].Text, QStringLiteral("Font size less than minimum.\r\nUsing 4 as font size"));
    EXPECT_EQ(View(*Form).GetTextFont().Size, 4);
    // The font setting is written with the adjusted size.
    EXPECT_TRUE(ini.ReadString("AviSettings", "Font", "").contains(";4;"));
    Trigger("PenWidth");
    // A cancelled width dialog writes no DrawWidth entry, so the "none" default comes back.
    EXPECT_EQ(ini.ReadString("AviSettings", "DrawWidth", "none"), QStringLiteral("none"));
    // The highlighter reaches new steps through the view pen.
    Trigger("Highlighter");
    Drag(0, {{10, 10}, {20, 20}});
    // A freehand drag under the highlighter stores a move list in mask mode, with the view pen's
    // red in its points.
    EXPECT_EQ(StepAs<TMoveList>(0)->Mode, pmMask);
    EXPECT_EQ(StepAs<TMoveList>(0)->Points[0].Color, clRed);
}

TEST_F(FrameAnnotation, TheOptionsDialogsOkIsTakenOverAndItsCancelChangesNothing) {
    // The stub shows the dialog, fills it and clicks OK itself, then returns the result code that
    // the click set.
    View(*Form).AnnotationSeams.RunOptionsDialog = [](TOptionsDlg& dialog) {
        dialog.show();
        dialog.Edit1->setText("9");
        dialog.ColorBox1->SetSelected(clBlue);
        dialog.OKBtn->click();
        return dialog.result();
    };
    Zoom(200);
    Trigger("Options1");
    EXPECT_EQ(View(*Form).GetDrawWidth(), 9);
    EXPECT_EQ(View(*Form).GetDrawColor(), clBlue);
    // The view pen is the draw width at the zoom: 9 at 200 % gives 18.
    EXPECT_EQ(View(*Form).ViewPen().Width, 18);
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("AviSettings", "DrawWidth", 0), 9);
    View(*Form).AnnotationSeams.RunOptionsDialog = [](TOptionsDlg& dialog) {
        dialog.show();
        dialog.Edit1->setText("2");
        dialog.CancelBtn->click();
        return dialog.result();
    };
    // The Cancel stub typed 2, but neither the width nor the setting changes.
    Trigger("Drawingoptions1");
    EXPECT_EQ(View(*Form).GetDrawWidth(), 9);
    EXPECT_EQ(TIniFile(IniPath()).ReadInteger("AviSettings", "DrawWidth", 0), 9);
    // The next start reads them back.
    Open({Avi()});
    EXPECT_EQ(View(*Form).GetDrawWidth(), 9);
    EXPECT_EQ(View(*Form).GetDrawColor(), clBlue);
}

// As the manual says: a fresh profile has no stamp, so the Images submenu is unavailable; the options
// dialog offers Forbidden.ico from the program's folder, and its OK makes that stamp 0.
TEST_F(FrameAnnotation, AFreshProfileHasNoStampUntilTheOptionsDialogsOk) {
    const QString forbidden = Dir.path() + "/prog/Forbidden.ico";
    ASSERT_TRUE(QFile::copy(QStringLiteral(TAVELIN_SOURCE_DIR) + "/data/Forbidden.ico", forbidden));
    // A new window is opened so that it starts with the icon already in its program folder.
    Open({Avi()});
    UpdateActions(*Form);
    EXPECT_TRUE(Part<QMenu>(*Form, "Images1")->actions().isEmpty());
    EXPECT_FALSE(Part<QMenu>(*Form, "Images1")->menuAction()->isEnabled());
    View(*Form).AnnotationSeams.RunOptionsDialog = [](TOptionsDlg& dialog) {
        dialog.show();
        // OK is clicked without changing anything, so the dialog's defaults are accepted.
        dialog.OKBtn->click();
        return dialog.result();
    };
    Trigger("Options1");
    ASSERT_EQ(Part<QMenu>(*Form, "Images1")->actions().size(), 1);
    // Only the caption before the tab is compared, because the menu text adds the shortcut after a
    // tab.
    EXPECT_EQ(Part<QMenu>(*Form, "Images1")->actions().value(0)->text().section('\t', 0, 0), forbidden);
    EXPECT_TRUE(Part<QMenu>(*Form, "Images1")->menuAction()->isEnabled());
}

TEST_F(FrameAnnotation, ASaveToldOfStampsThatCannotBeDrawnSavesWithoutThemOrStops) {
    const QString stamp = Dir.path() + "/prog/gone.bmp";
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(stamp, "BMP"));
    // Writes the stamp slot 0, and the trigger below makes it the current tool.
    TIniFile(IniPath()).WriteString("AviSettings", "Image0", stamp + ";0");
    View(*Form).LoadStamps();
    Part<QMenu>(*Form, "Images1")->actions().value(0)->trigger();
    // Frames 1 and 3 count from 0, so the warning names frames 2 and 4.
    for (int frame : {1, 3}) {
        Form->GoToFrame(frame);
        Drag(0, {{10, 10}});
    }
    // A filled rectangle on frame 3, the last frame visited, which must survive the save.
    Trigger("Rectangle");
    Drag(ssCtrl, {{40, 40}, {60, 60}});
    QFile::remove(stamp);

    const QString target = Dir.path() + "/saved.avi";
    Answer = mrCancel;
    // Cancel to the warning about undrawable stamps stops the save. Nothing is written and the
    // file stays modified.
    EXPECT_FALSE(Form->SaveAvi(target));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].Text.contains("frames 2, 4")) << Messages[0].Text.toStdString();
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_TRUE(Form->GetModified());

    Answer = mrOk;
    Messages.clear();
    EXPECT_TRUE(Form->SaveAvi(target));
    // The question once; the view may report the stamp it cannot paint, once.
    EXPECT_EQ(std::count_if(Messages.begin(), Messages.end(),
                            [](const TMessageRequest& m) { return m.Text.contains("cannot be drawn"); }),
              1);
    ASSERT_TRUE(QFile::exists(target));
    // The rectangle drawn on frame 4 is in the saved file; the missing stamps are not.
    Form->GoToFrame(3);
    const QImage saved = Form->PageBitmap(Form->GetPageSlot());
    // A pixel inside the filled rectangle on the saved frame.
    EXPECT_EQ(saved.pixel(25, 25), qRgb(0, 0, 0));
}
