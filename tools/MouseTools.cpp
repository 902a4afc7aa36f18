// The mouse tools of a drawing view: drags that build steps, the rubber bands shown meanwhile and the
// selection drag of a partial save or copy.
#include "tools/MouseTools.h"

#include "model/DrawSteps.h"
#include "platform/WinMath.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The area a figure between two points touches, widened by the pen's reach.
QRect Span(int x0, int y0, int x1, int y1, int penWidth = 1) {
    const int reach = std::max(1, penWidth);
    return QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)))
        .adjusted(-reach, -reach, reach, reach);
}

} // namespace

int TMouseTools::StoredX(int x) const {
    return MulDiv(x + Host.ToolOrigin().x(), 100, Host.ToolScale());
}

int TMouseTools::StoredY(int y) const {
    return MulDiv(y + Host.ToolOrigin().y(), 100, Host.ToolScale());
}

void TMouseTools::ShowSpan(int x0, int y0, int x1, int y1, int penWidth) {
    Host.ShowArea(Span(x0, y0, x1, y1, penWidth));
}

// --- Rubber bands ---

void TMouseTools::SetRubberPen() {
    TPen& pen = Host.ToolCanvas().Pen;
    pen.Width = 1;
    pen.Color = clBlack;
    pen.Style = TPenStyle::psDot;
    pen.Mode = pmNotXor;
}

void TMouseTools::FreeSavedPen() {
    if (!SavedPen) return;
    Host.ToolCanvas().Pen = *SavedPen;
    SavedPen.reset();
}

void TMouseTools::DrawRubberLine(int x0, int y0, int x1, int y1) {
    Canvas& canvas = Host.ToolCanvas();
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
    Host.ShowArea(Span(x0, y0, x1, y1));
}

void TMouseTools::DrawRubberFigure(bool rect, int x0, int y0, int x1, int y1) {
    Canvas& canvas = Host.ToolCanvas();
    TBrushRecall brush(canvas);
    canvas.Brush.Style = TBrushStyle::bsClear;
    if (rect)
        canvas.Rectangle(x0, y0, x1, y1);
    else
        canvas.Ellipse(x0, y0, x1, y1);
    Host.ShowArea(Span(x0, y0, x1, y1));
}

// --- Press ---

void TMouseTools::StartDrag(TDragKind kind, int x, int y) {
    Drawing = true;
    DragKind = kind;
    SavedPen = Host.ToolCanvas().Pen;
    Down = Last = QPoint(x, y);
}

void TMouseTools::PressSelection(int x, int y) {
    StartDrag(TDragKind::Selection, x, y);
    SetRubberPen();
}

void TMouseTools::PressWindowDrag(int x, int y) {
    StartDrag(TDragKind::Window, x, y);
}

void TMouseTools::PressStep(int tool, int x, int y, const QString& stampFile, bool stampTransparent) {
    const TDrawToolRow* row = DrawToolRow(tool);
    if (!row || !row->MakeStepTool) return;
    StepTool = row->MakeStepTool();
    StartDrag(TDragKind::Step, x, y);
    std::unique_ptr<TDrawStep> step;
    try {
        step = StepTool->Press(*this, {x, y, stampFile, stampTransparent});
    } catch (...) {
        // A picture that cannot be drawn makes no step: the drag ends here, nothing left held.
        EndDrag();
        throw;
    }
    Step = Host.AddStep(std::move(step));
}

// --- Move ---

void TMouseTools::Move(TShiftState shift, int x, int y) {
    if (!Drawing) return;
    switch (DragKind) {
    case TDragKind::Selection:
        DrawRubberFigure(true, Down.x(), Down.y(), Last.x(), Last.y());
        DrawRubberFigure(true, Down.x(), Down.y(), x, y);
        Last = QPoint(x, y);
        return;
    case TDragKind::Step:
        StepTool->Move(*this, shift, x, y);
        // The next erase redraws this same figure, after the locks and snapping.
        Last = QPoint(x, y);
        return;
    case TDragKind::Window:
    case TDragKind::None:
        return;
    }
}

// --- Release ---

void TMouseTools::ReleaseStep(TShiftState shift, int x, int y) {
    if (!Drawing || DragKind != TDragKind::Step) return;
    TDrawStep* step = Step;
    // Held here, the tool outlives its release whatever the host does meanwhile.
    const std::unique_ptr<TStepTool> tool = std::move(StepTool);
    tool->Release(*this, shift, x, y);
    EndDrag();
    Host.StepDone(step);
}

QImage TMouseTools::ReleaseSelection() {
    // The far corner is where the last move was seen; the release point itself is not used.
    DrawRubberFigure(true, Down.x(), Down.y(), Last.x(), Last.y());
    EndDrag();
    const int width = std::abs(Last.x() - Down.x()) - 2;
    const int height = std::abs(Last.y() - Down.y()) - 2;
    // A click, or a frame too thin to hold a pixel, selects nothing.
    if (width <= 0 || height <= 0) return {};
    // Inside the dotted frame: one pixel in from each side, the same area whichever way it was dragged.
    const QRect inside(std::min(Down.x(), Last.x()) + 1, std::min(Down.y(), Last.y()) + 1, width, height);
    QImage bitmap(width, height, QImage::Format_RGB32);
    bitmap.fill(Qt::black);
    {
        Canvas canvas(bitmap);
        canvas.CopyRect(QRect(0, 0, width, height), Host.ToolCanvas().Image(), inside);
    }
    return bitmap;
}

void TMouseTools::CancelSelection() {
    if (!Drawing || DragKind != TDragKind::Selection) return;
    DrawRubberFigure(true, Down.x(), Down.y(), Last.x(), Last.y());
    EndDrag();
}

void TMouseTools::EndDrag() {
    FreeSavedPen();
    Drawing = false;
    DragKind = TDragKind::None;
    StepTool.reset();
    Step = nullptr;
}
