/*
 * Builds AVI files for tests in which each frame is one solid colour derived from the frame's
 * position, and reads positions back from pixels. WriteSolidRecording writes and closes the file
 * through a TAviRecordingSink with the Msvc1 compressor. WriteKilledRecording writes the same
 * frames in a forked child that exits without closing, so the file is left as an interrupted
 * recorder leaves it. ShowsPosition and PositionShown compare a pixel against those colours within
 * a tolerance.
 */
#include "SolidRecording.h"

#include "platform/avi/BitmapInfoHeader.h"
#include "platform/avi/Msvc1Compressor.h"
#include "platform/avi/PackedDib.h"
#include "recorder/AviRecordingSink.h"

#include <QImage>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

// Position 1 gives (67, 219, 189) and position 2 gives (134, 102, 218); the modulo keeps each
// channel in 0..255.
QColor SolidColor(int position) {
    return QColor((position * 67) % 256, (position * 139 + 80) % 256, (position * 29 + 160) % 256);
}

bool ShowsPosition(QRgb pixel, int position) {
    const QColor want = SolidColor(position);
    // Microsoft Video 1 keeps 5 bits a channel.
    constexpr int tolerance = 12;
    return std::abs(qRed(pixel) - want.red()) <= tolerance &&
           std::abs(qGreen(pixel) - want.green()) <= tolerance &&
           std::abs(qBlue(pixel) - want.blue()) <= tolerance;
}

namespace {

// Writes the frames into a sink that the caller closes, or leaves open.
bool WriteFrames(TAviRecordingSink& sink, const QString& file, QSize size, int framesPerSecond, int count) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(SolidColor(0));
    // The first frame's DIB sets the stream format. Each sink call returns nonzero on failure,
    // which ends the write with false.
    const TPackedDib first = MakeDIB(picture, 32);
    if (sink.Open(file) || sink.CreateStream(framesPerSecond, first) ||
        sink.MakeCompressedStream(MakeFourCC('M', 'S', 'V', 'C'), 5, 6550) || sink.SetFormat(first))
        return false;
    TPackedDib block;
    for (int i = 0; i < count; ++i) {
        picture.fill(SolidColor(i));
        // The previous block is handed back to MakeDIB for each new frame.
        block = MakeDIB(picture, 32, std::move(block));
        if (sink.Write(i, block)) return false;
    }
    return true;
}

} // namespace

bool WriteSolidRecording(const QString& file, QSize size, int framesPerSecond, int count) {
    TAviRecordingSink sink(Msvc1CompressorFactory());
    return WriteFrames(sink, file, size, framesPerSecond, count) && sink.Close() == 0;
}

bool WriteKilledRecording(const QString& file, QSize size, int framesPerSecond, int count) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // No destructor runs: the file stays as a killed recorder leaves it.
        TAviRecordingSink* sink = new TAviRecordingSink(Msvc1CompressorFactory());
        _exit(WriteFrames(*sink, file, size, framesPerSecond, count) ? 0 : 1);
    }
    int status = 0;
    // True only when the child exited normally with status 0, that is, when every frame was
    // written.
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Returns the first position below count whose colour lies within the tolerance of the pixel, or
// -1. When two colours are both within the tolerance, the earlier position wins.
int PositionShown(QRgb pixel, int count) {
    for (int i = 0; i < count; ++i)
        if (ShowsPosition(pixel, i)) return i;
    return -1;
}
