#include "ScreenFrameGrabber.h"

#include "platform/x11/PointerOverlay.h"
#include "platform/x11/X11PointerReader.h"
#include "platform/x11/X11ScreenGrabber.h"

#include <QPainter>

namespace {
// Blocks are made at the depth of a true-colour X screen's pixels.
constexpr int FrameBits = 32;
} // namespace

// A grabbed frame, pointer drawn in, still in the memory of the screen grabber that took it (or in a
// picture of its own when the rectangle reached off the screen), with the memory of an earlier block
// to copy it into should a block be asked for. The recording's file reads it in place.
class TScreenFrameGrabber::TPendingCopy : public TPendingBlock {
public:
    TPendingCopy(QImage frame, TPackedDib spare) : Frame(std::move(frame)), Spare(std::move(spare)) {}
    const QImage& Pixels() const override { return Frame; }
    TPackedDib Make() override { return MakeDIB(Frame, FrameBits, std::move(Spare)); }
    TPackedDib Unmade() override { return std::move(Spare); }

private:
    QImage Frame;
    TPackedDib Spare;
};

TScreenFrameGrabber::TScreenFrameGrabber()
    : Screens{std::make_unique<X11ScreenGrabber>(), std::make_unique<X11ScreenGrabber>()},
      Pointer(std::make_unique<X11PointerReader>()) {}

TScreenFrameGrabber::~TScreenFrameGrabber() = default;

TPackedDib TScreenFrameGrabber::GrabFrame(const QRect& rect, bool recordCursor, bool showClicks) {
    TPackedDib block = Grab(rect, recordCursor, showClicks).TakeBlock();
    if (!block) PendingError = "Error capturing a frame!";
    return block;
}

TGrabbedFrame TScreenFrameGrabber::Grab(const QRect& rect, bool recordCursor, bool showClicks) {
    // The pointer is drawn into the grabber's own memory (valid until its next grab) where it can, and
    // the block's rows set the pad bytes. The frame before stays where it was grabbed, for its copy.
    X11ScreenGrabber& screen = *Screens[Turn];
    Turn ^= 1;
    QImage part = screen.GrabInPlace(rect);
    if (part.isNull()) {
        PendingError = "Error capturing a frame!";
        return {};
    }
    QImage frame;
    if (part.size() == rect.size() && part.offset() == rect.topLeft()) {
        // Moved, not shared: drawing the pointer into a shared picture would copy all of it first.
        frame = std::move(part);
    } else {
        // A rectangle reaching off the screen keeps its size: what lies outside is black.
        frame = QImage(rect.size(), QImage::Format_RGB32);
        frame.fill(Qt::black);
        QPainter p(&frame);
        p.drawImage(part.offset() - rect.topLeft(), part);
    }
    // Taken at every grab, shown or not, so that a press counts for the frame it falls in only: one
    // made while the circle was off must not show up when it is turned on. One request gives the
    // position and the buttons of the same moment.
    const std::optional<X11PointerReader::Sample> sample = Pointer->TakeSample();
    if (recordCursor && sample) {
        const QPoint pos = sample->Position - rect.topLeft();
        if (showClicks)
            if (const std::optional<TColor> color = ClickCircleColor(sample->Counted))
                DrawClickCircle(frame, pos, *color);
        if (const std::optional<PointerImage>& pointer = Pointer->ShownCursorImage())
            DrawPointer(frame, pos, *pointer);
    }
    return TGrabbedFrame(std::make_unique<TPendingCopy>(std::move(frame), std::move(Spare)));
}

void TScreenFrameGrabber::Recycle(TPackedDib block) {
    Spare = std::move(block);
}

QString TScreenFrameGrabber::TakeError() {
    QString text;
    std::swap(text, PendingError);
    return text;
}
