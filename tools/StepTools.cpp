// The drawing tools that make steps: what each press makes, each move shows and each release finishes.
#include "tools/StepTools.h"

#include "model/DrawSteps.h"
#include "tools/MouseTools.h"
#include "tools/Snapping.h"

// --- Freehand ---

std::unique_ptr<TDrawStep> TFreeHandTool::Press(TMouseTools& drag, const TToolPress& press) {
    auto stroke = drag.NewStepAt<TMoveList>(press);
    // The view pen's mode is kept in the step, so later repaints draw the stroke with the same
    // mode.
    stroke->Mode = drag.ToolHost().ToolCanvas().Pen.Mode;
    Stroke = stroke.get();
    return stroke;
}

void TFreeHandTool::Move(TMouseTools& drag, TShiftState shift, int& x, int& y) {
    // The test is exact: Shift or Ctrl together with anything besides the left button locks
    // nothing. The locked x or y goes back through the reference, so the mouse tools keep it as
    // the last point.
    if (shift == (ssShift | ssLeft))
        y = drag.LastY();
    else if (shift == (ssCtrl | ssLeft))
        x = drag.LastX();
    TToolHost& host = drag.ToolHost();
    const TToolPen stepPen = host.StepPen();
    TMove point;
    // The step stores the 100 % point and pen: at scale 200 and origin 0, x = 50 is stored as
    // MulDiv(50, 100, 200) = 25.
    point.X = drag.StoredX(x);
    point.Y = drag.StoredY(y);
    point.Color = stepPen.Color;
    point.Width = stepPen.Width;
    Stroke->Points.push_back(point);
    Canvas& canvas = host.ToolCanvas();
    // On the first move the last point is still the press point, so the stroke starts there.
    canvas.MoveTo(drag.LastX(), drag.LastY());
    canvas.LineTo(x, y);
    drag.ShowSpan(drag.LastX(), drag.LastY(), x, y, canvas.Pen.Width);
}

void TFreeHandTool::Release(TMouseTools&, TShiftState, int, int) {
    // The stroke ends at its last move: the release point adds none.
}

// --- Line ---

std::unique_ptr<TDrawStep> TLineTool::Press(TMouseTools& drag, const TToolPress& press) {
    auto line = drag.NewStepAt<TLineStep>(press);
    const TPen& pen = drag.ToolHost().ToolCanvas().Pen;
    line->EndPoint.Color = pen.Color;
    line->EndPoint.Width = drag.ToolHost().StepPen().Width;
    line->Mode = pen.Mode;
    // The rubber pen replaces the canvas pen, so colour and mode have to be read from it before
    // this.
    drag.SetRubberPen();
    Line = line.get();
    return line;
}

void TLineTool::Move(TMouseTools& drag, TShiftState shift, int& x, int& y) {
    if (shift & ssShift) SnapLineAngle(drag.DownX(), drag.DownY(), x, y);
    // The pen inverts, so drawing the previous band again wipes it before the new one is drawn.
    drag.DrawRubberLine(drag.DownX(), drag.DownY(), drag.LastX(), drag.LastY());
    drag.DrawRubberLine(drag.DownX(), drag.DownY(), x, y);
}

void TLineTool::Release(TMouseTools& drag, TShiftState shift, int x, int y) {
    // The release point comes unsnapped, so it is snapped again before the step stores it.
    if (shift & ssShift) SnapLineAngle(drag.DownX(), drag.DownY(), x, y);
    Line->EndPoint.X = drag.StoredX(x);
    Line->EndPoint.Y = drag.StoredY(y);
    // The last band is wiped and the view pen given back before DrawStep, so the finished line is
    // drawn with the real pen, not the dotted one.
    drag.DrawRubberLine(drag.DownX(), drag.DownY(), drag.LastX(), drag.LastY());
    drag.FreeSavedPen();
    // The step draws itself exactly as every later paint will.
    TToolHost& host = drag.ToolHost();
    Canvas& canvas = host.ToolCanvas();
    host.DrawStep(*Line, canvas);
    drag.ShowSpan(drag.DownX(), drag.DownY(), x, y, canvas.Pen.Width);
}

// --- Rectangle and ellipse ---

std::unique_ptr<TDrawStep> TShapeTool::Press(TMouseTools& drag, const TToolPress& press) {
    auto shape = drag.NewStepAt<TEllipseRect>(press);
    const TPen& pen = drag.ToolHost().ToolCanvas().Pen;
    shape->Color = pen.Color;
    shape->Width = drag.ToolHost().StepPen().Width;
    shape->Mode = pen.Mode;
    shape->IsRect = Rect;
    drag.SetRubberPen();
    Shape = shape.get();
    return shape;
}

void TShapeTool::Move(TMouseTools& drag, TShiftState shift, int& x, int& y) {
    if (shift & ssShift) MakeSquare(drag.DownX(), drag.DownY(), x, y);
    drag.DrawRubberFigure(Rect, drag.DownX(), drag.DownY(), drag.LastX(), drag.LastY());
    drag.DrawRubberFigure(Rect, drag.DownX(), drag.DownY(), x, y);
}

void TShapeTool::Release(TMouseTools& drag, TShiftState shift, int x, int y) {
    if (shift & ssShift) MakeSquare(drag.DownX(), drag.DownY(), x, y);
    Shape->EndX = drag.StoredX(x);
    Shape->EndY = drag.StoredY(y);
    drag.DrawRubberFigure(Rect, drag.DownX(), drag.DownY(), drag.LastX(), drag.LastY());
    drag.FreeSavedPen();
    // Ctrl wins over Alt: both together give a filled figure.
    if (shift & ssCtrl)
        Shape->Filled = true;
    else if (shift & ssAlt)
        Shape->Outside = true;
    TToolHost& host = drag.ToolHost();
    Canvas& canvas = host.ToolCanvas();
    host.DrawStep(*Shape, canvas);
    // Covering the outside reaches beyond the figure, to the whole view.
    if (Shape->Outside)
        host.ShowArea(QRect());
    else
        drag.ShowSpan(drag.DownX(), drag.DownY(), x, y, canvas.Pen.Width);
}

// --- Text ---

std::unique_ptr<TDrawStep> TTextTool::Press(TMouseTools& drag, const TToolPress& press) {
    // A text step takes no pen fields here; its text comes from the entry opened at the release.
    auto text = drag.NewStepAt<TTextStep>(press);
    Text = text.get();
    return text;
}

void TTextTool::Move(TMouseTools&, TShiftState, int&, int&) {
    // Nothing shows until the entry opens at the release.
}

void TTextTool::Release(TMouseTools& drag, TShiftState, int, int) {
    // The step is still owned by the window's list; only the pointer kept since the press is
    // handed on.
    drag.ToolHost().OpenTextEntry(Text);
}

// --- Image stamp ---

std::unique_ptr<TDrawStep> TStampTool::Press(TMouseTools& drag, const TToolPress& press) {
    auto stamp = drag.NewStepAt<TImageStep>(press);
    stamp->FileName = press.StampFile;
    stamp->Transparent = press.StampTransparent;
    TToolHost& host = drag.ToolHost();
    // If the picture cannot be drawn, DrawStep throws, the new step is freed here, and PressStep
    // ends the drag.
    host.DrawStep(*stamp, host.ToolCanvas());
    // The whole view is shown, since the picture's size is not known here.
    host.ShowArea(QRect());
    return stamp;
}

void TStampTool::Move(TMouseTools&, TShiftState, int&, int&) {
    // The picture was put down at the press; the drag moves nothing.
}

// The step was finished at the press, so the release has nothing left to set.
void TStampTool::Release(TMouseTools&, TShiftState, int, int) {}
