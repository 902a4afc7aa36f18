#include "AviRecordingSink.h"

#include "platform/BandRunner.h"
#include "platform/avi/AviErrors.h"
#include "platform/avi/AviFile.h"
#include "platform/avi/CompressedAviStream.h"

TAviRecordingSink::TAviRecordingSink(TVideoCompressorFactory compressors)
    : Compressors(std::move(compressors)), File(std::make_unique<TAviFileWriter>()) {}

TAviRecordingSink::~TAviRecordingSink() {
    Stream.reset();
    File.reset(); // closes a file that is still open
}

uint32_t TAviRecordingSink::Open(const QString& fileName) {
    return File->Open(fileName);
}

uint32_t TAviRecordingSink::CreateStream(int framesPerSecond, const TPackedDib&) {
    return File->CreateStream(framesPerSecond);
}

uint32_t TAviRecordingSink::MakeCompressedStream(uint32_t fourCC, int keyFramesEvery, int quality) {
    TCompressOptions options;
    options.Handler = fourCC;
    options.KeyFrameEvery = keyFramesEvery;
    options.Quality = quality;
    // At 3840 x 2160 one frame's compression alone takes a thread most of a 33 ms grab period on a busy
    // machine; in bands on a few threads it gets a share of the cores for each.
    options.HelperThreads = BandHelpersForThisMachine();
    Stream = std::make_unique<TCompressedAviStream>(*File, options, Compressors);
    return AVIERR_OK;
}

uint32_t TAviRecordingSink::SetFormat(const TPackedDib& first) {
    if (!Stream) return AVIERR_BADHANDLE;
    return Stream->SetFormat(first.Data(), first.FormatSize());
}

uint32_t TAviRecordingSink::Write(int position, const TPackedDib& block) {
    if (!Stream) return AVIERR_BADHANDLE;
    return Stream->Write(position, block.Bits(), block.BitsSize());
}

uint32_t TAviRecordingSink::WritePixels(int position, const QImage& pixels) {
    if (!Stream) return AVIERR_BADHANDLE;
    if (pixels.format() != QImage::Format_RGB32) return TRecordingSink::WritePixels(position, pixels);
    return Stream->WriteTopDown(position, pixels.constBits(), pixels.bytesPerLine(), pixels.width(),
                                pixels.height());
}

uint32_t TAviRecordingSink::Close() {
    Stream.reset();
    return File->IsOpen() ? File->Close() : AVIERR_OK;
}
