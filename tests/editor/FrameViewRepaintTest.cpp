/*
 * Checks that the frame view, which keeps cached pictures of its steps, paints the same as a
 * from-scratch render after every one of 150 random commands. Fresh builds the reference by hand.
 * It fills the area with the paint box's window colour and draws the current page bitmap scaled by
 * the zoom and shifted by the area's corner. Then it draws each done step with DrawScaled through
 * a canvas carrying the view pen. A fixed seed makes the sequence the same on every run.
 */
#include "editor/FrmMain.h"
#include "editor/PageGeometry.h"
#include "editor/PaintBox.h"
#include "model/DrawSteps.h"
#include "model/StepScaling.h"
#include "platform/widgets/MessageHandlerScope.h"
#include "support/FrmMainReach.h"
#include "support/TestPictureAvi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace FrmMainReach;

namespace {

class FrameViewRepaint : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    // Every message box is answered OK and is not recorded.
    TMessageHandlerScope Scope{[](TMessageRequest&) { return int(mrOk); }};
    std::unique_ptr<TFrmMain> Form;

    void SetUp() override {
        const QString avi = Dir.path() + "/three.avi";
        ASSERT_TRUE(WriteTestPictureAvi(avi, 3));
        QDir().mkpath(Dir.path() + "/prog");
        Form =
            std::make_unique<TFrmMain>(Dir.path() + "/Framory.ini", Dir.path() + "/prog/", QStringList{avi});
        Form->resize(900, 700);
        Form->show();
        QApplication::processEvents();
    }
    // Unlike the other fixture's Zoom, this processes no events afterwards. RenderView is compared
    // straight away.
    void Zoom(int percent) {
        const auto& table = PageGeometry::ZoomTable;
        Part<QComboBox>(*Form, "ComboBox1")
            ->setCurrentIndex(
                static_cast<int>(std::find(table.begin(), table.end(), percent) - table.begin()));
        ZoomChosen(*Form);
    }
    void Trigger(const char* name) {
        UpdateActions(*Form);
        QAction* action = Form->Action(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        if (action->isEnabled()) action->trigger();
    }
    // The view as a paint of the frame and every done step gives it, drawn here step by step.
    QImage Fresh(const QRect& area) {
        // The window colour stands for the view's background wherever the scaled frame does not
        // reach.
        QImage part(area.size(), QImage::Format_RGB32);
        part.fill(Part<TPaintBox>(*Form, "PaintBox2")->palette().color(QPalette::Window));
        const int zoom = View(*Form).GetZoomPercent();
        {
            // The painter is scoped so that it ends before Canvas draws on the same image.
            QPainter p(&part);
            // Translating before scaling puts frame pixel (x, y) at (x × zoom / 100 − left, y ×
            // zoom / 100 − top). At 150 % with the area at the origin, (10, 10) lands at (15, 15).
            p.translate(-area.topLeft());
            p.scale(zoom / 100.0, zoom / 100.0);
            p.drawImage(0, 0, Form->PageBitmap(Form->GetPageSlot()));
        }
        Canvas canvas(part);
        // The view pen is copied so that the highlighter's mode applies to the reference as well.
        canvas.Pen = View(*Form).ViewPen();
        const TDrawSteps& steps = Form->Edits().CurrentSteps();
        // Only steps 0 to StepPos are drawn, so undone steps are left out, and StepPos −1 draws
        // none.
        for (int i = 0; i <= Form->Edits().StepPos; ++i)
            steps.GetItem(i)->DrawScaled(canvas, TStepScaling(zoom, area.topLeft()));
        return part;
    }
};

} // namespace

// The frame view keeps pictures of its steps part-way up. After every command of a random sequence
// (steps of every tool, with and without the highlighter, outside covers, undo, redo, other zooms
// and other frames) it shows what a paint of the frame and every done step shows.
TEST_F(FrameViewRepaint, KeptPicturesShowWhatAFreshPaintShows) {
    std::mt19937 rng(3);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char* tools[] = {"FreeHand", "Line", "Rectangle", "Ellipse", "Text"};
    const QRect area(0, 0, 480, 360);
    Zoom(150);
    for (int op = 0; op < 150; ++op) {
        // Of each 100: 50 are drags, 8 toggle the highlighter, 17 undo, 15 redo, 5 change the zoom
        // and 5 change the frame.
        const int what = pick(0, 99);
        if (what < 50) {
            Trigger(tools[pick(0, 4)]);
            // The second pick runs only if the first misses. That gives Alt a chance of 1/5, Ctrl
            // 4/25, and no key otherwise.
            const TShiftState keys = pick(0, 4) == 0   ? TShiftState(ssAlt)
                                     : pick(0, 4) == 0 ? TShiftState(ssCtrl)
                                                       : 0;
            // Presses fall inside the compared area. Moves may stray up to 60 pixels either way,
            // past its edges.
            const int x = pick(0, 470), y = pick(0, 350);
            View(*Form).PaintBox2MouseDown(mbLeft, keys | ssLeft, x, y);
            for (int i = 1; i <= 4; ++i)
                View(*Form).PaintBox2MouseMove(keys | ssLeft, x + pick(-60, 60), y + pick(-60, 60));
            View(*Form).PaintBox2MouseUp(mbLeft, keys, pick(0, 470), pick(0, 350));
            // The text tool leaves an entry open, so it is filled and ended so that a text step is
            // stored before the comparison.
            if (View(*Form).TextEntryOpen()) {
                Part<QLineEdit>(*Form, "Edit3")->setText(QStringLiteral("frame text %1").arg(op));
                View(*Form).EndTextEntry();
            }
        } else if (what < 58) {
            Trigger("Highlighter");
        } else if (what < 75) {
            Trigger("Undo");
        } else if (what < 90) {
            Trigger("Redo");
        } else if (what < 95) {
            Zoom(pick(0, 1) ? 150 : 100);
        } else {
            Form->GoToFrame(pick(0, 2));
        }
        ASSERT_TRUE(View(*Form).RenderView(area) == Fresh(area)) << "after operation " << op;
    }
}
