/*
 * Supplies the recorder's default grabber, AVI sink and steady clock, and the base WritePixels
 * that copies pixels into a 32-bit block and writes it through Write.
 */
#include "AviRecordingSink.h"
#include "ScreenFrameGrabber.h"
#include "SteadyClock.h"
#include "platform/avi/Msvc1Compressor.h"

uint32_t TRecordingSink::WritePixels(int position, const QImage& pixels) {
    return Write(position, MakeDIB(pixels, 32));
}

// Each MakeGrabber or MakeSink call builds a new object for one recording, while every copy of the
// seams shares the one clock.
TRecorderSeams DefaultRecorderSeams() {
    TRecorderSeams seams;
    seams.MakeGrabber = [] { return std::make_unique<TScreenFrameGrabber>(); };
    seams.MakeSink = [] { return std::make_unique<TAviRecordingSink>(Msvc1CompressorFactory()); };
    seams.Clock = std::make_shared<TSteadyClock>();
    return seams;
}
