/*
 * Writes bitmaps as a compressed AVI stream. Open takes the first frame to fix the stream's size
 * and format, then creates the file, the stream at Rate and RateScale, and the compressing stream,
 * in that order. AddFrame fits each later bitmap to that size and writes it at the next position,
 * and Close finishes the file. Each failure is kept in Result: Open raises it, while AddFrame and
 * Close return false. A rate set after Open does not reach the stream that is already open.
 */
#include "avi/SaveAvi.h"

#include "platform/avi/AviErrors.h"
#include "platform/avi/AviFile.h"
#include "platform/avi/CompressedAviStream.h"
#include "platform/avi/MsVideo1Code.h"
#include "platform/avi/Msvc1Compressor.h"
#include "platform/avi/PackedDib.h"
#include "platform/x11/Screen.h"

#include <QPainter>

namespace {

[[noreturn]] void RaiseSaveError(const char* step, AviResult code) {
    // The code is printed as eight upper-case hex digits, so code 0x1A gives "0000001A".
    throw EAviSaveError(QString("Error in %1. Code:%2")
                            .arg(step, QString::number(code, 16).rightJustified(8, '0').toUpper()));
}

// The frame at the stream's size in 32-bit pixels: a bitmap of another size is cut off or padded
// with black at its right and bottom, since the compressor reads exactly the stream's rows.
QImage AtStreamSize(const QImage& bitmap, int width, int height) {
    if (bitmap.width() == width && bitmap.height() == height) return bitmap;
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, bitmap);
    return frame;
}

} // namespace

TSaveAvi::TSaveAvi() : BitsPerPixel(ScreenBitsPerPixel()), Compressor(MsVideo1FourCC) {}

TSaveAvi::~TSaveAvi() {
    Close();
}

void TSaveAvi::SetFrameRate(int framesPerSecond) {
    // A zero or negative rate leaves the earlier rate in place.
    if (framesPerSecond > 0) SetFrameRate(std::uint32_t(framesPerSecond), 1);
}

void TSaveAvi::SetFrameRate(std::uint32_t rate, std::uint32_t scale) {
    Rate = rate;
    RateScale = scale;
}

void TSaveAvi::Open(const QString& fileName, const QImage& first) {
    Release();
    Position = 0;
    if (first.isNull()) RaiseSaveError("AviStreamSetFormat", Result = AVIERR_BADFORMAT);
    // The first frame is already at its own size, so AtStreamSize returns it as it is. This block
    // only gives the format.
    const TPackedDib block = MakeDIB(AtStreamSize(first, first.width(), first.height()), BitsPerPixel);
    if (!block) RaiseSaveError("AviStreamSetFormat", Result = AVIERR_MEMORY);
    File = std::make_unique<TAviFileWriter>();
    if ((Result = File->Open(fileName))) {
        // Release drops the half-opened file, so a later Close finds nothing to finish.
        Release();
        RaiseSaveError("AviFileOpen", Result);
    }
    if ((Result = File->CreateStream(Rate, RateScale))) {
        Release();
        RaiseSaveError("AviFileCreateStream", Result);
    }
    TCompressOptions options;
    options.Handler = Compressor;
    options.KeyFrameEvery = KeyFrameEvery;
    options.Quality = Quality;
    Stream = std::make_unique<TCompressedAviStream>(*File, options, Msvc1CompressorFactory());
    // The compressor is made once the format gives the frame size: none for the code asked is the
    // compressed stream's failure.
    if ((Result = Stream->SetFormat(block.Data(), block.FormatSize()))) {
        Release();
        RaiseSaveError(Result == AVIERR_NOCOMPRESSOR ? "AviMakeCompressedStream" : "AviStreamSetFormat",
                       Result);
    }
    Width = first.width();
    Height = first.height();
}

bool TSaveAvi::AddFrame(const QImage& bitmap) {
    if (!Stream) {
        Result = AVIERR_BADHANDLE;
        return false;
    }
    // A frame of another size is cut or padded to the first frame's size.
    const TPackedDib block = MakeDIB(AtStreamSize(bitmap, Width, Height), BitsPerPixel);
    if (!block) {
        Result = AVIERR_MEMORY;
        return false;
    }
    // A failed write leaves Position as it was, so the next frame is written at the same position.
    Result = Stream->Write(Position, block.Bits(), block.BitsSize());
    if (Result) return false;
    ++Position;
    return true;
}

bool TSaveAvi::Close() {
    if (!File) return true;
    Stream.reset();
    // The stream, which was made on *File, is dropped before the file closes.
    const AviResult closed = File->Close();
    File.reset();
    // A close that succeeds leaves any earlier failure in Result, and the return value speaks only
    // of the close.
    if (closed) Result = closed;
    return closed == AVIERR_OK;
}

void TSaveAvi::Release() {
    Stream.reset();
    // The close's result is ignored, so Result keeps the error that is being raised.
    if (File) File->Close();
    File.reset();
}
