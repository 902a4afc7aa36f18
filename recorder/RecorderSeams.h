#pragma once

#include "platform/avi/PackedDib.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

// What one recording needs from the world, behind narrow interfaces: the screen, the AVI file and the
// clock. The recorder's worker owns each for the life of one recording and uses them on its own thread.

// A grabbed frame whose pixels wait in the grabber's own memory, not yet copied into a block of their
// own. It may be used on another thread than the grab's, before the grabber's grab after next.
class TPendingBlock {
public:
    virtual ~TPendingBlock() = default;
    // 32-bit rows, top row first, the fourth byte of each pixel whatever the grab left there.
    virtual const QImage& Pixels() const = 0;
    // The block; none when its memory cannot be had.
    virtual TPackedDib Make() = 0;
    // For a frame whose block is not made: the memory an earlier block lent it, for the grabber again.
    virtual TPackedDib Unmade() = 0;
};

// A grabbed frame: its block, or its pixels still where they were grabbed. None when the grab failed.
class TGrabbedFrame {
public:
    TGrabbedFrame() = default;
    explicit TGrabbedFrame(TPackedDib block) : Block(std::move(block)) {}
    explicit TGrabbedFrame(std::unique_ptr<TPendingBlock> pending) : Pending(std::move(pending)) {}

    explicit operator bool() const { return Block || Pending; }
    // The pixels where they were grabbed; none once the block is made, or when it came made.
    const QImage* Pixels() const { return Pending ? &Pending->Pixels() : nullptr; }
    // The block, made now when it was left for later.
    TPackedDib TakeBlock() {
        if (Pending) Block = std::exchange(Pending, nullptr)->Make();
        return std::move(Block);
    }
    // The memory to recycle of a frame that is not written.
    TPackedDib Discard() {
        if (Pending) return std::exchange(Pending, nullptr)->Unmade();
        return std::move(Block);
    }

private:
    TPackedDib Block;
    std::unique_ptr<TPendingBlock> Pending;
};

// Grabs a rectangle of the screen, with the click circle and the pointer drawn in. None when the pixels
// cannot be read: the pass is skipped, nothing black is recorded.
class TFrameGrabber {
public:
    virtual ~TFrameGrabber() = default;
    virtual TPackedDib GrabFrame(const QRect& rect, bool recordCursor, bool showClicks) = 0;
    // As GrabFrame, but a grabber may leave the frame's pixels where it grabbed them, for whoever writes
    // the frame, so that the next grab waits for no copy. The frame must be written or dropped before
    // the grab after next.
    virtual TGrabbedFrame Grab(const QRect& rect, bool recordCursor, bool showClicks) {
        return TGrabbedFrame(GrabFrame(rect, recordCursor, showClicks));
    }
    // Takes back a block the recorder is done with, written or not; a grabber may fill the next frame
    // into its memory rather than into new memory. Memory then stays at one frame and one spare.
    virtual void Recycle(TPackedDib block) {}
    // A message for the user (a grab that failed), shown by the recorder on the GUI thread.
    virtual QString TakeError() { return {}; }
};

// The AVI file of one recording, in the steps whose failures the user is told apart. Every call answers
// 0 for success.
class TRecordingSink {
public:
    virtual ~TRecordingSink() = default;
    virtual uint32_t Open(const QString& fileName) = 0;
    // One video stream at framesPerSecond, sized for the first block.
    virtual uint32_t CreateStream(int framesPerSecond, const TPackedDib& first) = 0;
    virtual uint32_t MakeCompressedStream(uint32_t fourCC, int keyFramesEvery, int quality) = 0;
    virtual uint32_t SetFormat(const TPackedDib& first) = 0;
    // The block's pixels at a position above every position written before; positions skipped stay
    // empty.
    virtual uint32_t Write(int position, const TPackedDib& block) = 0;
    // The same for pixels as a grabber left them (TPendingBlock::Pixels), written as their block
    // would be. A sink that reads them in place spares the frame's copy.
    virtual uint32_t WritePixels(int position, const QImage& pixels);
    // Completes the file (its index); answers a failure of that too.
    virtual uint32_t Close() = 0;
};

// Milliseconds of a monotonic clock, and sleeping.
class TRecorderClock {
public:
    virtual ~TRecorderClock() = default;
    virtual int64_t NowMs() = 0;
    virtual void SleepMs(int64_t ms) = 0;
};

struct TRecorderSeams {
    std::function<std::unique_ptr<TFrameGrabber>()> MakeGrabber;
    std::function<std::unique_ptr<TRecordingSink>()> MakeSink;
    std::shared_ptr<TRecorderClock> Clock;
};

// The real screen (an X connection of the worker's own), our AVI file service with the Microsoft
// Video 1 compressor, and the steady clock.
TRecorderSeams DefaultRecorderSeams();
