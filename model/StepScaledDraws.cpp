// DrawScaled of every step class: each draws a scaled copy of itself with its own Draw, so both
// programs keep one rasteriser; a stamp alone is stretched, as no field of its own holds its size.

#include "EllipseRect.h"
#include "ImageStep.h"
#include "LineStep.h"
#include "MoveList.h"
#include "StepScaling.h"
#include "TextStep.h"
#include "platform/canvas/Canvas.h"
#include "platform/picture/Picture.h"
#include "platform/picture/StampPictureCache.h"

#include <QRect>

void TDrawStep::ScaleStart(const TStepScaling& scaling) {
    StartX = scaling.X(StartX);
    StartY = scaling.Y(StartY);
}

namespace {

TMove ScaledPoint(const TMove& point, const TStepScaling& scaling) {
    TMove scaled = point;
    scaled.X = scaling.X(point.X);
    scaled.Y = scaling.Y(point.Y);
    scaled.Width = scaling.Size(point.Width);
    return scaled;
}

} // namespace

void TMoveList::DrawScaled(Canvas& canvas, const TStepScaling& scaling) const {
    TMoveList scaled;
    scaled.Assign(*this);
    scaled.ScaleStart(scaling);
    for (TMove& point : scaled.Points)
        point = ScaledPoint(point, scaling);
    scaled.Draw(canvas);
}

void TLineStep::DrawScaled(Canvas& canvas, const TStepScaling& scaling) const {
    TLineStep scaled;
    scaled.Assign(*this);
    scaled.ScaleStart(scaling);
    scaled.EndPoint = ScaledPoint(EndPoint, scaling);
    scaled.Draw(canvas);
}

void TEllipseRect::DrawScaled(Canvas& canvas, const TStepScaling& scaling) const {
    TEllipseRect scaled;
    scaled.Assign(*this);
    scaled.ScaleStart(scaling);
    scaled.EndX = scaling.X(EndX);
    scaled.EndY = scaling.Y(EndY);
    scaled.Width = scaling.Size(Width);
    // A shape that is not filled shows its outline only, whatever brush the frame's canvas holds.
    const TBrushRecall brush(canvas);
    if (!Outside && !Filled) canvas.Brush.Style = TBrushStyle::bsClear;
    // An outside cover fills all of the canvas but its shape: on a part of the view, that part is
    // all frame, so the whole scaled frame is covered, as the saved frame will be.
    scaled.Draw(canvas);
}

void TTextStep::DrawScaled(Canvas& canvas, const TStepScaling& scaling) const {
    TTextStep scaled;
    scaled.Assign(*this);
    scaled.ScaleStart(scaling);
    scaled.Font.Size = scaling.Size(Font.Size);
    // The editor has no opaque text: a text never hides the frame behind a box.
    scaled.Transparent = true;
    scaled.Draw(canvas);
}

// A stamp is stretched between its scaled corners: the sums are scaled, not the sizes alone, so
// neighbouring stamps meet at every zoom as they do at 100 %.
void TImageStep::DrawScaled(Canvas& canvas, const TStepScaling& scaling) const {
    if (FileName.isEmpty()) return;
    const std::shared_ptr<const TGraphic> picture = CachedStampPicture(FileName, Transparent);
    const QRect dest(QPoint(scaling.X(StartX), scaling.Y(StartY)),
                     QPoint(scaling.X(StartX + picture->Width()), scaling.Y(StartY + picture->Height())) -
                         QPoint(1, 1));
    if (dest.width() <= 0 || dest.height() <= 0) return;
    if (dest.size() == QSize(picture->Width(), picture->Height())) {
        picture->Draw(canvas, dest.x(), dest.y());
        return;
    }
    // ToImage is transparent wherever Draw would leave the canvas alone, so the stretched picture
    // keeps the picture's own transparency rule.
    canvas.DrawImage(dest.x(), dest.y(),
                     picture->ToImage().scaled(dest.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
