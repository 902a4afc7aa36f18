// DrawingWork and MoveBy of every step class: what the whole-text checks and the layer shift need to
// know of a step's points.

#include "EllipseRect.h"
#include "ImageStep.h"
#include "LineStep.h"
#include "LoadedStepBounds.h"
#include "MoveList.h"
#include "TextStep.h"
#include "platform/Exceptions.h"
#include "platform/picture/Picture.h"
#include "platform/picture/StampPictureCache.h"

#include <cstdlib>

namespace {

// The work of one segment is a fixed point cost plus (Manhattan length + pen) x pen, capped at a
// screen's worth. A width of 0 or less counts as 1. For example, (0,0) to (3,4) at width 2 gives
// length 7 and (7 + 2) x 2 = 18.
int64_t SegmentWork(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t width) {
    const int64_t pen = std::max<int64_t>(width, 1);
    const int64_t length = std::abs(x1 - x0) + std::abs(y1 - y0);
    return PointDrawingWork + std::min((length + pen) * pen, ScreenDrawingWork);
}

} // namespace

int64_t TMoveList::DrawingWork() const {
    int64_t work = StepDrawingWork;
    int64_t x = StartX, y = StartY;
    // Each point's segment runs from the previous point, and the first runs from the start point.
    for (const TMove& point : Points) {
        work += SegmentWork(x, y, point.X, point.Y, point.Width);
        x = point.X;
        y = point.Y;
    }
    return work;
}

int64_t TLineStep::DrawingWork() const {
    return StepDrawingWork + SegmentWork(StartX, StartY, EndPoint.X, EndPoint.Y, EndPoint.Width);
}

int64_t TEllipseRect::DrawingWork() const {
    // The +1 lets a shape whose corners coincide still count one pixel. The int64_t casts keep the
    // subtraction from overflowing int.
    const int64_t w = std::abs(int64_t(EndX) - StartX) + 1;
    const int64_t h = std::abs(int64_t(EndY) - StartY) + 1;
    const int64_t pen = std::max<int64_t>(Width, 1);
    // An outside cover fills the whole canvas, and a filled shape fills w x h. An outline counts a
    // band pen wide around the perimeter, so 10 x 5 at width 1 gives 2 x (10 + 5 + 2) x 1 = 34.
    const int64_t area = Outside ? ScreenDrawingWork : Filled ? w * h : 2 * (w + h + 2 * pen) * pen;
    return StepDrawingWork + std::min(area, ScreenDrawingWork);
}

int64_t TTextStep::DrawingWork() const {
    const int64_t px = Font.PixelSize();
    // Each character counts a point cost plus its glyph's square of pixel size, capped per
    // character.
    return StepDrawingWork + Text.size() * (PointDrawingWork + std::min(px * px, ScreenDrawingWork));
}

int64_t TImageStep::DrawingWork() const {
    // The picture is drawn at its own size, which only its file tells; one that does not load draws
    // nothing but its error.
    try {
        const std::shared_ptr<const TGraphic> picture = CachedStampPicture(FileName, Transparent);
        return StepDrawingWork + std::min(int64_t(picture->Width()) * picture->Height(), ScreenDrawingWork);
    } catch (const Exception&) {
        return StepDrawingWork;
    }
}

void TDrawStep::MoveBy(int dx, int dy) {
    StartX += dx;
    StartY += dy;
}

void TMoveList::MoveBy(int dx, int dy) {
    TDrawStep::MoveBy(dx, dy);
    // The points shift with the start point, so the whole stroke moves as one.
    for (TMove& point : Points) {
        point.X += dx;
        point.Y += dy;
    }
}

void TLineStep::MoveBy(int dx, int dy) {
    TDrawStep::MoveBy(dx, dy);
    EndPoint.X += dx;
    EndPoint.Y += dy;
}

void TEllipseRect::MoveBy(int dx, int dy) {
    TDrawStep::MoveBy(dx, dy);
    EndX += dx;
    EndY += dy;
}
