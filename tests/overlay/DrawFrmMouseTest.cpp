/*
 * Drives the drawing window's mouse and key handlers directly to test freehand strokes, lines,
 * shapes, stamps, text entry, layer shifting, selections and undo. Each test gets a window over a
 * grey snapshot. Commands run through the window's named actions, with the update handlers run
 * first. A step is checked as the last entry of the paint list. ExpectNoTrace then compares the
 * shown surface with a fresh paint of the steps, so no rubber band or half-drawn outline may
 * remain.
 */
#include "DrawFrmFixture.h"

#include "model/DrawSteps.h"
#include "platform/x11/ShortCut.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace {

// Matches the fixture's default snapshot, filled with 0x80 in each channel; with equal channels
// the value is the same in either byte order.
constexpr TColor Grey = 0x808080;

class DrawFrmMouse : public DrawFrmFixture {
protected:
    std::unique_ptr<TDrawFrm> Form;

    // Annotate runs before processEvents, so the window's pending events are handled before any
    // test presses the mouse.
    void SetUp() override {
        DrawFrmFixture::SetUp();
        Form = MakeForm();
        Form->Annotate();
        QApplication::processEvents();
    }
    // UpdateActions runs first so that each action's enabled state reflects the current drag and
    // tool. The name must be an action's object name, since Find's result is used without a check.
    void Choose(const char* name) {
        UpdateActions(*Form);
        Find(*Form, name)->trigger();
    }
    // A drag from the first point through the others, the keys held all along.
    void Drag(TShiftState keys, std::initializer_list<QPoint> points) {
        // The first point is the press, the middle points are moves and the last point is also the
        // release. With one point the loop does nothing, and the press and the release fall on the
        // same spot. An empty list is not allowed.
        const QPoint* p = points.begin();
        // ssLeft is added to the press and to every move, but not to the release, which gets only
        // the keys.
        Form->FormMouseDown(mbLeft, keys | ssLeft, p->x(), p->y());
        for (++p; p != points.end(); ++p)
            Form->FormMouseMove(keys | ssLeft, p->x(), p->y());
        const QPoint last = *(points.end() - 1);
        Form->FormMouseUp(mbLeft, keys, last.x(), last.y());
    }
    // PaintList holds only the steps being painted, so undone steps are never returned. The list
    // must not be empty.
    TDrawStep* Last() const { return Form->Layers().PaintList().back(); }
    // Gives null when the last step is of another kind, so a test can assert on the kind before
    // reading its fields.
    template <class T> T* LastAs() const { return dynamic_cast<T*>(Last()); }
    // The window shows exactly what a fresh paint of its steps gives: no rubber band left behind.
    void ExpectNoTrace() { EXPECT_TRUE(Form->Surface() == Form->AnnotatedScreenImage()); }
    // Reads the shown surface as TColor, so pixels compare directly with constants such as clBlack
    // and clRed.
    TColor At(int x, int y) { return PixelAt(Form->Surface(), x, y); }
};

} // namespace

TEST_F(DrawFrmMouse, FreehandLocksFollowTheKeysHeld) {
    // With Shift every point keeps the press's Y of 10, so the two moves become (20,10) and
    // (30,10). Each point also carries the default pen: width 3, black, copy mode.
    Drag(ssShift, {{10, 10}, {20, 15}, {30, 40}});
    auto* stroke = LastAs<TMoveList>();
    ASSERT_NE(stroke, nullptr);
    ASSERT_EQ(stroke->Points.size(), 2u);
    EXPECT_EQ(stroke->Points[0].Y, 10);
    EXPECT_EQ(stroke->Points[1].Y, 10);
    EXPECT_EQ(stroke->Points[1].X, 30);
    EXPECT_EQ(stroke->Points[1].Width, 3);
    EXPECT_EQ(stroke->Points[1].Color, clBlack);
    EXPECT_EQ(stroke->Mode, pmCopy);
    // With Ctrl the X stays at the press's 50, so the release point (80,90) is stored as (50,90).
    Drag(ssCtrl, {{50, 50}, {60, 70}, {80, 90}});
    EXPECT_EQ(LastAs<TMoveList>()->Points[1].X, 50);
    EXPECT_EQ(LastAs<TMoveList>()->Points[1].Y, 90);
    // Both together lock nothing.
    Drag(ssShift | ssCtrl, {{100, 100}, {120, 130}});
    EXPECT_EQ(LastAs<TMoveList>()->Points[0].X, 120);
    EXPECT_EQ(LastAs<TMoveList>()->Points[0].Y, 130);
    EXPECT_TRUE(Form->GetModified());
    ExpectNoTrace();
    // (20,10) lies on the Shift-locked stroke, so it shows black.
    EXPECT_EQ(At(20, 10), clBlack);
}

TEST_F(DrawFrmMouse, ShiftSnapsLinesAndSquaresShapes) {
    Choose("Line");
    struct LineCase {
        QPoint Pointer, End;
    } lines[] = {
        {{130, 110}, {130, 100}}, {{130, 80}, {125, 74}}, {{110, 40}, {100, 40}}, {{100, 160}, {100, 160}}};
    for (const LineCase& c : lines) {
        Drag(ssShift, {{100, 100}, {105, 103}, c.Pointer});
        auto* line = LastAs<TLineStep>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(QPoint(line->EndPoint.X, line->EndPoint.Y), c.End) << c.Pointer.x() << "," << c.Pointer.y();
        ExpectNoTrace();
    }
    Choose("Rectangle");
    // Dragging from (10,10) to (50,30) gives sides of 40 and 20; Shift keeps the shorter, so the
    // square ends at (30,30).
    Drag(ssShift, {{10, 10}, {30, 20}, {50, 30}});
    EXPECT_EQ(QPoint(LastAs<TEllipseRect>()->EndX, LastAs<TEllipseRect>()->EndY), QPoint(30, 30));
    EXPECT_TRUE(LastAs<TEllipseRect>()->IsRect);
    Choose("Ellipse");
    // From (10,10) to (0,60) the sides are -10 and 50. The square keeps 10 in each direction's
    // sign, so the end is (0,20).
    Drag(ssShift, {{10, 10}, {0, 60}});
    EXPECT_EQ(QPoint(LastAs<TEllipseRect>()->EndX, LastAs<TEllipseRect>()->EndY), QPoint(0, 20));
    EXPECT_FALSE(LastAs<TEllipseRect>()->IsRect);
    ExpectNoTrace();
}

TEST_F(DrawFrmMouse, CtrlFillsAndAltCoversEverythingOutside) {
    Choose("Rectangle");
    // With Ctrl and Alt both held, the shape is filled and Outside stays off; Undo then removes it
    // before the next case.
    Drag(ssCtrl | ssAlt, {{10, 10}, {40, 40}});
    EXPECT_TRUE(LastAs<TEllipseRect>()->Filled);
    EXPECT_FALSE(LastAs<TEllipseRect>()->Outside);
    EXPECT_EQ(At(20, 20), clBlack);
    Choose("Undo");

    Choose("ALayer2"); // red
    Choose("Ellipse");
    // The ellipse's box runs from (100,100) to (200,180), and its centre is (150,140). (101,101)
    // lies inside the box but outside the curve, so it is covered like the screen's far corners.
    Drag(ssAlt, {{100, 100}, {150, 140}, {200, 180}});
    auto* shape = LastAs<TEllipseRect>();
    EXPECT_TRUE(shape->Outside);
    EXPECT_FALSE(shape->Filled);
    // The ellipse's inside shows the desktop; everything else is covered, outline and corners included.
    EXPECT_EQ(At(150, 140), Grey);
    EXPECT_EQ(At(101, 101), clRed);
    EXPECT_EQ(At(5, 5), clRed);
    EXPECT_EQ(At(ScreenWidth() - 1, ScreenHeight() - 1), clRed);
    ExpectNoTrace();
}

TEST_F(DrawFrmMouse, TheHighlighterMasksWithThePenColour) {
    Choose("ALayer2");
    Choose("Highlighter");
    Choose("Rectangle");
    Drag(ssCtrl, {{10, 10}, {30, 30}});
    EXPECT_EQ(LastAs<TEllipseRect>()->Mode, pmMask);
    // Mask mode ANDs the pen with the desktop. Grey AND red keeps only the red channel's 0x80.
    EXPECT_EQ(At(20, 20), Grey & clRed);
    ExpectNoTrace();
    // Text and stamp steps keep their own mode.
    Choose("Text");
    // A one-point drag opens the text entry, and EndTextEntry turns it into a step. That step
    // keeps mode 0 although the highlighter is still on.
    Drag(0, {{50, 50}});
    Form->EndTextEntry();
    EXPECT_EQ(LastAs<TTextStep>()->Mode, 0);
}

TEST_F(DrawFrmMouse, AStampIsDrawnAtThePressAndPaintedFromTheRelease) {
    // An 8 by 6 blue picture, which reads as 0xFF0000 in the $00BBGGRR order.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 255));
    const QString file = ProgramDir() + "s.bmp";
    ASSERT_TRUE(picture.save(file, "BMP"));
    WriteIni(QByteArray("[Settings]\nImage4=s.bmp;0\n"));
    Form->LoadSettings();
    Choose("Highlighter");
    Find(*Form, "Stamp4")->trigger();
    // The press draws the stamp with its top-left corner at the pointer. (30,40) and (37,45) are
    // its first and last pixels, and (38,40) lies just past its width. No step exists yet.
    Form->FormMouseDown(mbLeft, ssLeft, 30, 40);
    EXPECT_EQ(At(30, 40), TColor(0xFF0000));
    EXPECT_EQ(At(37, 45), TColor(0xFF0000));
    EXPECT_EQ(At(38, 40), Grey);
    EXPECT_TRUE(Form->Layers().PaintList().empty());
    // The step appears only at the release, but it keeps the press point (30,40) and ignores the
    // release point (90,90).
    Form->FormMouseUp(mbLeft, 0, 90, 90);
    auto* stamp = LastAs<TImageStep>();
    ASSERT_NE(stamp, nullptr);
    EXPECT_EQ(stamp->FileName, file);
    EXPECT_EQ(QPoint(stamp->StartX, stamp->StartY), QPoint(30, 40));
    EXPECT_EQ(stamp->Mode, 0);
    ExpectNoTrace();
}

TEST_F(DrawFrmMouse, TheTextEntryStandsWhereTheStepWritesAndEndsInAStep) {
    Choose("Text");
    // The entry opens at the press (50,60); the move to (70,80) does not shift it.
    Drag(0, {{50, 60}, {70, 80}});
    ASSERT_TRUE(Form->TextEntryOpen());
    EXPECT_EQ(Form->EditBounds().topLeft(), QPoint(50, 60));
    // While empty, the entry is one line high and one "W" wide. Once text is typed, its width
    // grows to the text plus one "W", as checked below with "Hi".
    EXPECT_EQ(Form->EditBounds().height(), Form->GetCanvas().TextHeight("My"));
    EXPECT_EQ(Form->EditBounds().width(), Form->GetCanvas().TextWidth("W"));
    EXPECT_EQ(EntryEdit(*Form)->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(EntryEdit(*Form)->font().pixelSize(), 19); // 14 points at 96 dots per inch
    // The step is painted from the release, with the text it has then.
    EXPECT_EQ(Form->Layers().PaintList().size(), 1u);
    EntryEdit(*Form)->setText("Hi");
    EXPECT_EQ(Form->EditBounds().width(), Form->GetCanvas().TextWidth("HiW"));
    // While the entry is open, a press only gives it the focus and keys are its own.
    Form->FormMouseDown(mbLeft, ssLeft, 300, 300);
    Form->FormKeyDown('L', 0);
    EXPECT_EQ(Form->GetTool(), dtText);
    Find(*Form, "End1")->trigger();
    EXPECT_FALSE(Form->TextEntryOpen());
    auto* text = LastAs<TTextStep>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Text, QStringLiteral("Hi"));
    EXPECT_EQ(QPoint(text->StartX, text->StartY), QPoint(50, 60));
    EXPECT_EQ(text->Font.Name, QStringLiteral("Times New Roman"));
    EXPECT_TRUE(text->Transparent);
    EXPECT_EQ(Form->Layers().PaintList().size(), 1u);
    ExpectNoTrace();
    // The finished text changes the surface, so the step really draws over the background.
    EXPECT_NE(Form->Surface(), Form->GetBackground());
}

TEST_F(DrawFrmMouse, NewLineCancelAndUndoKeepWhatWasTyped) {
    Choose("Text");
    Drag(0, {{50, 60}});
    EntryEdit(*Form)->setText("ab");
    // Newline1 stores "ab" as a step and reopens the entry one line height lower, with empty text.
    Find(*Form, "Newline1")->trigger();
    ASSERT_TRUE(Form->TextEntryOpen());
    const int lineHeight = Form->GetCanvas().TextHeight("My");
    EXPECT_EQ(Form->EditBounds().topLeft(), QPoint(50, 60 + lineHeight));
    EXPECT_TRUE(EntryEdit(*Form)->text().isEmpty());
    EntryEdit(*Form)->setText("cd");
    Find(*Form, "End1")->trigger();
    // Steps(1) holds layer 1's steps, undone ones included, so it can show texts that PaintList no
    // longer paints.
    const auto& steps = Form->Layers().Steps(1);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(static_cast<TTextStep*>(steps[0].get())->Text, QStringLiteral("ab"));
    EXPECT_EQ(static_cast<TTextStep*>(steps[1].get())->Text, QStringLiteral("cd"));
    EXPECT_EQ(steps[1]->StartY, 60 + lineHeight);

    // Cancel takes the step back; redo brings it with its text.
    Drag(0, {{200, 200}});
    EntryEdit(*Form)->setText("gone");
    // Cancel undoes the new step: the paint list drops back to the two earlier lines. The step
    // itself keeps "gone", and Redo brings it back with that text.
    Find(*Form, "Cancel1")->trigger();
    EXPECT_FALSE(Form->TextEntryOpen());
    EXPECT_EQ(Form->Layers().PaintList().size(), 2u);
    Choose("Redo");
    EXPECT_EQ(LastAs<TTextStep>()->Text, QStringLiteral("gone"));
    // Undo while typing stores the text first, then takes the step back.
    Drag(0, {{300, 300}});
    EntryEdit(*Form)->setText("typed");
    // The undone step is still the last entry of Steps(1) and holds "typed".
    Choose("Undo");
    EXPECT_FALSE(Form->TextEntryOpen());
    EXPECT_EQ(static_cast<TTextStep*>(Form->Layers().Steps(1).back().get())->Text, QStringLiteral("typed"));
    // An empty entry leaves an empty step, which one undo removes.
    Drag(0, {{400, 400}});
    Find(*Form, "End1")->trigger();
    EXPECT_EQ(LastAs<TTextStep>()->Text, QString());
    ExpectNoTrace();
}

TEST_F(DrawFrmMouse, PastedLineBreaksAreDropped) {
    Choose("Text");
    Drag(0, {{50, 60}});
    // The clipboard text holds both a CRLF and an LF break. Each break is removed on paste.
    QGuiApplication::clipboard()->setText("one\r\ntwo\nthree");
    Find(*Form, "Paste1")->trigger();
    EXPECT_EQ(EntryEdit(*Form)->text(), QStringLiteral("onetwothree"));
    // Typed or inserted text is filtered the same way, not only pasted text.
    EntryEdit(*Form)->insert("x\ny");
    EXPECT_EQ(EntryEdit(*Form)->text(), QStringLiteral("onetwothreexy"));
}

TEST_F(DrawFrmMouse, ShiftingMovesTheDoneStepsOfTheLayerOnly) {
    Drag(0, {{10, 10}, {20, 10}});
    Choose("Line");
    // Before the shift: a stroke from (10,10) to (20,10), a line from (30,30) to (40,50), and a
    // rectangle from (60,60) to (70,80) that is then undone.
    Drag(0, {{30, 30}, {40, 50}});
    Choose("Rectangle");
    Drag(0, {{60, 60}, {70, 80}});
    Choose("Undo");
    Choose("LayerShifting");
    // A plain press shifts live, move by move.
    Drag(0, {{500, 500}, {505, 502}, {510, 505}});
    const auto& steps = Form->Layers().Steps(1);
    auto* stroke = static_cast<TMoveList*>(steps[0].get());
    auto* line = static_cast<TLineStep*>(steps[1].get());
    auto* shape = static_cast<TEllipseRect*>(steps[2].get());
    EXPECT_EQ(QPoint(stroke->StartX, stroke->StartY), QPoint(20, 15));
    EXPECT_EQ(QPoint(stroke->Points[0].X, stroke->Points[0].Y), QPoint(30, 15));
    EXPECT_EQ(QPoint(line->EndPoint.X, line->EndPoint.Y), QPoint(50, 55));
    // The undone rectangle stays where it was drawn.
    EXPECT_EQ(QPoint(shape->StartX, shape->EndY), QPoint(60, 80));
    // With Ctrl the layer hides during the drag, a rubber line shows the way, and the move comes at
    // the release.
    Form->FormMouseDown(mbLeft, ssCtrl | ssLeft, 100, 100);
    EXPECT_FALSE(Form->GetLayerVisible(1));
    EXPECT_TRUE(Find(*Form, "Layer11")->isChecked());
    Form->FormMouseMove(ssCtrl | ssLeft, 150, 120);
    EXPECT_FALSE(Form->Surface() == Form->AnnotatedScreenImage()) << "the rubber line shows";
    Form->FormMouseMove(ssCtrl | ssLeft, 110, 130);
    Form->FormMouseUp(mbLeft, ssCtrl, 140, 140);
    EXPECT_TRUE(Form->GetLayerVisible(1));
    EXPECT_EQ(QPoint(stroke->StartX, stroke->StartY), QPoint(60, 55));
    EXPECT_EQ(Form->Layers().PaintList().size(), 2u);
    ExpectNoTrace();
    // A shift is no step of its own.
    EXPECT_EQ(steps.size(), 3u);
    // Redo brings the rectangle back at (60,60), untouched by either shift.
    Choose("Redo");
    EXPECT_EQ(QPoint(shape->StartX, shape->StartY), QPoint(60, 60));
}

TEST_F(DrawFrmMouse, ASelectionCopiesTheInsideOfItsFrameWhicheverWayItIsDragged) {
    Choose("Rectangle");
    Drag(ssCtrl, {{20, 20}, {30, 30}});
    Answer = mrOk;
    // The inside of the frame with corners (15,15) and (25,23) is the 8 by 6 region at (16,16).
    // Both drags below end up with those same two corners.
    const QImage expected = Form->Surface().copy(QRect(16, 16, 8, 6));
    QImage copied[2];
    // The second drag runs the other way, from (25,23) to (15,15), and must copy the same pixels.
    const QPoint drags[2][3] = {{{15, 15}, {40, 40}, {25, 23}}, {{25, 23}, {5, 5}, {15, 15}}};
    for (int i = 0; i < 2; ++i) {
        Choose("Copypartial1");
        EXPECT_TRUE(Form->GetCopyPartial());
        // The release point is not used: the last move decides the far corner.
        Form->FormMouseDown(mbLeft, ssLeft, drags[i][0].x(), drags[i][0].y());
        Form->FormMouseMove(ssLeft, drags[i][1].x(), drags[i][1].y());
        Form->FormMouseMove(ssLeft, drags[i][2].x(), drags[i][2].y());
        Form->FormMouseUp(mbLeft, 0, 300, 300);
        EXPECT_FALSE(Form->GetCopyPartial());
        EXPECT_FALSE(Form->GetDrawing());
        copied[i] = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
        ExpectNoTrace();
    }
    EXPECT_EQ(copied[0], expected);
    EXPECT_EQ(copied[1], expected);
    EXPECT_EQ(Form->Layers().PaintList().size(), 1u) << "a selection is no step";

    // A click selects nothing and asks nothing.
    Choose("Savepartial1");
    const size_t asked = Messages.size();
    int dialogs = 0;
    // The dialog seam counts calls, so the test shows that a single click never opens a save
    // dialog.
    Form->Seams.RunSaveDialog = [&](const QString&, const QString&, const QString&, const QString&) {
        ++dialogs;
        return QString();
    };
    Drag(0, {{50, 50}});
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Messages.size(), asked);
    EXPECT_FALSE(Form->GetSavePartial());
    EXPECT_FALSE(Form->GetDrawing());
}

TEST_F(DrawFrmMouse, EndingASelectionDuringItsDragEndsTheDragToo) {
    Answer = mrOk;
    Choose("Copypartial1");
    const TPen pen = Form->GetCanvas().Pen;
    Form->FormMouseDown(mbLeft, ssLeft, 10, 10);
    Form->FormMouseMove(ssLeft, 60, 60);
    // Esc during the drag ends both the selection and the drag. It also restores the pen that was
    // set before the selection began.
    Form->FormKeyDown(VKey::Esc, 0);
    EXPECT_FALSE(Form->GetDrawing());
    EXPECT_FALSE(Form->GetCopyPartial());
    EXPECT_TRUE(Form->GetCanvas().Pen == pen);
    ExpectNoTrace();
    EXPECT_TRUE(Form->isVisible());
    // The tool command ends it the same way, and is then free to choose.
    Choose("Savepartial1");
    Form->FormMouseDown(mbLeft, ssLeft, 10, 10);
    Form->FormMouseMove(ssLeft, 60, 60);
    // Choosing a tool also ends a running selection drag. Once the drag ends, the tool change
    // takes effect, unlike the freehand drag further below, which blocks one.
    Choose("Ellipse");
    EXPECT_FALSE(Form->GetDrawing());
    EXPECT_FALSE(Form->GetSavePartial());
    EXPECT_EQ(Form->GetTool(), dtEllipse);
    ExpectNoTrace();
}

TEST_F(DrawFrmMouse, UndoneStepsStayBehindANewOneAndComeBackInOrder) {
    for (int i = 0; i < 3; ++i)
        Drag(0, {{10 * i, 10}, {10 * i + 5, 20}});
    Choose("Undo");
    Choose("Undo");
    // The new step goes in at index 1, ahead of the two undone steps, which stay behind it.
    Drag(0, {{100, 100}, {110, 110}});
    const auto& steps = Form->Layers().Steps(1);
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[1]->StartX, 100);
    // Pos(1) is the index of the new step, the last one done.
    EXPECT_EQ(Form->Layers().Pos(1), 1);
    Choose("Redo");
    Choose("Redo");
    // The two redos bring back the kept steps, in their order, at paint positions 2 and 3.
    EXPECT_EQ(Form->Layers().PaintList()[2], steps[2].get());
    EXPECT_EQ(Form->Layers().PaintList()[3], steps[3].get());
    // Commands that change steps wait for a running drag.
    Form->FormMouseDown(mbLeft, ssLeft, 200, 200);
    Choose("Undo");
    Choose("Line");
    EXPECT_EQ(Form->GetTool(), dtFreeHand);
    Form->FormMouseUp(mbLeft, 0, 210, 210);
    EXPECT_EQ(Form->Layers().PaintList().size(), 5u);
}

namespace {

// The pixels of the text's colour within the text's own width, line by line: what the open entry
// shows and what the finished step draws must be the same set at the same place. The caret, at the
// end of the text, lies outside.
QImage InkOf(const QImage& image, const QRect& area, QRgb ink) {
    // A one-bit mask the size of the area; fill(0) clears it, and each pixel of the ink colour
    // sets index 1.
    QImage mask(area.size(), QImage::Format_Mono);
    mask.fill(0);
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            if (image.pixel(area.x() + x, area.y() + y) == ink) mask.setPixel(x, y, 1);
    return mask;
}

QRect InkBounds(const QImage& mask) {
    // Joins the 1 by 1 rect of each set pixel. A mask with no ink gives an empty rect.
    QRect bounds;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.pixelIndex(x, y)) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

TEST_F(DrawFrmMouse, WhatIsTypedShowsExactlyWhereTheStepDrawsIt) {
    const char* fonts[] = {
        "\"Times New Roman\";14;clBlack;Bold", "\"DejaVu Sans\";8;clBlack;",
        "\"DejaVu Serif\";36;clBlack;Italic",  "\"Liberation Sans\";72;clBlack;Bold,Italic",
        "\"DejaVu Sans\";200;clBlack;",
    };
    const QString text = QStringLiteral("Hij");
    for (const char* font : fonts) {
        SCOPED_TRACE(font);
        // Each font is written to the settings file and loaded into the window. The text layer is
        // then chosen anew before the entry opens.
        WriteIni(QByteArray("[Settings]\nFont1=") + font + "\n");
        Form->LoadSettings();
        Form->SetCurrLayer(1);
        Choose("Text");
        Drag(0, {{40, 30}});
        ASSERT_TRUE(Form->TextEntryOpen());
        EntryEdit(*Form)->setText(text);
        // The area starts 4 pixels left of and 2 pixels above the press at (40,30), and adds a
        // margin to the text's width and height. This leaves room for glyphs that reach past the
        // measured box.
        const QRect area(40 - 4, 30 - 2, Form->GetCanvas().TextWidth(text) + 4,
                         Form->GetCanvas().TextHeight("My") + 4);
        // A grab of the whole window shows the open entry, whereas Surface does not yet hold the
        // typed text.
        const QImage entry = Form->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage typed = InkOf(entry, area, qRgb(0, 0, 0));
        Find(*Form, "End1")->trigger();
        const QImage drawn = InkOf(Form->Surface(), area, qRgb(0, 0, 0));
        EXPECT_FALSE(InkBounds(drawn).isEmpty());
        EXPECT_EQ(InkBounds(typed), InkBounds(drawn));
        EXPECT_TRUE(typed == drawn);
        // Undo removes the step so that each font is drawn on a clean layer.
        Find(*Form, "Undo")->trigger();
    }
}
