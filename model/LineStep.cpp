/*
 * Draws the step's straight line from its start point to its end point, using the end point's pen
 * width and colour.
 */
#include "LineStep.h"

#include "platform/canvas/Canvas.h"

void TLineStep::Draw(Canvas& canvas) const {
    // Restores the canvas pen on return, so the step leaves the pen as it found it.
    TPenRecall pen(canvas);
    canvas.MoveTo(StartX, StartY);
    canvas.Pen.Color = EndPoint.Color;
    canvas.Pen.Width = EndPoint.Width;
    canvas.Pen.Mode = Mode;
    canvas.LineTo(EndPoint.X, EndPoint.Y);
}
