/*
 * Adapts the Microsoft Video 1 encoder to the generic compressor interface and supplies the
 * factory that builds it. The factory returns null unless the requested handler is one of the
 * Video 1 codes. Otherwise it returns a compressor whose encoding, key-frame forcing and padded
 * sizes all pass straight to one encoder, built from the frame size and the options' quality,
 * key-frame interval and helper threads.
 */
#include "Msvc1Compressor.h"

#include "platform/avi/MsVideo1Code.h"
#include "platform/avi/Msvc1Encoder.h"

namespace {

class TMsvc1Compressor : public TVideoCompressor {
public:
    TMsvc1Compressor(int width, int height, const TCompressOptions& options)
        : Encoder(width, height, options.Quality, options.KeyFrameEvery, options.HelperThreads) {}
    uint32_t FourCC() const override { return MsVideo1FourCC; }
    // Above 8 bits, so SetFormat accepts this output without needing a colour table.
    int BitCount() const override { return 16; }
    int PaddedWidth() const override { return Encoder.PaddedWidth(); }
    int PaddedHeight() const override { return Encoder.PaddedHeight(); }
    const std::vector<uint8_t>& Encode(const uint8_t* topRow, std::ptrdiff_t stride,
                                       bool& isKeyFrame) override {
        return Encoder.Encode(topRow, stride, isKeyFrame);
    }
    void ForceKeyFrame() override { Encoder.ForceKeyFrame(); }

private:
    Msvc1Encoder Encoder;
};

} // namespace

TVideoCompressorFactory Msvc1CompressorFactory() {
    return [](int width, int height, const TCompressOptions& options) -> std::unique_ptr<TVideoCompressor> {
        if (!IsMsVideo1Code(options.Handler)) return nullptr;
        return std::make_unique<TMsvc1Compressor>(width, height, options);
    };
}
