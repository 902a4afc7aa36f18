/*
 * Checks TCompressedAviStream, which turns uncompressed DIB frames into compressed packets and
 * writes them to a TAviFileWriter stream. The fixture opens c.avi with one stream. Each test
 * builds the stream with a factory that SetFormat calls with the first block's width, height and
 * the options. The test then feeds frames through Write (bottom-up blocks) or WriteTopDown (rows
 * from the top), and reads the file back with ReadRiffLayout and ProbeAvi. The recording
 * compressor writes into a TLog owned by the fixture, so tests see how often Encode ran, what
 * pixels it read and when a key frame was forced.
 */
#include "platform/avi/CompressedAviStream.h"
#include "platform/avi/AviFile.h"
#include "platform/avi/Msvc1Compressor.h"
#include "platform/avi/PackedDib.h"
#include "support/AviProbe.h"

#include <QTemporaryDir>
#include <cstring>
#include <gmock/gmock.h>
#include <stdexcept>

namespace {

// A test double for a compressor: it records what it was handed and answers with a packet that
// names the frame, every second frame a key frame.
class TRecordingCompressor : public TVideoCompressor {
public:
    // Belongs to the fixture, so it outlives every compressor. The factory fills Width, Height and
    // Options, and Encode fills the rest, so one log covers both the factory call and the frames.
    struct TLog {
        int Width = 0, Height = 0;
        TCompressOptions Options;
        int Calls = 0;
        std::vector<int> ForcedBefore; // the call numbers that came after a ForceKeyFrame
        // Set by ForceKeyFrame and cleared by the next Encode, so one force affects exactly one
        // frame.
        bool Forced = false;
        std::vector<QRgb> TopLeft, BottomLeft; // as read through topRow and stride
    };

    TRecordingCompressor(int width, int height, TLog& log) : W(width), H(height), Log(log) {}
    std::uint32_t FourCC() const override { return MakeFourCC('M', 'S', 'V', 'C'); }
    int BitCount() const override { return 16; }
    // Rounds up to a multiple of 4: width 6 gives (6 + 3) & ~3 = 8, which the first test finds as
    // the stored biWidth; PaddedHeight turns 3 into 4 the same way.
    int PaddedWidth() const override { return (W + 3) & ~3; }
    int PaddedHeight() const override { return (H + 3) & ~3; }
    const std::vector<std::uint8_t>& Encode(const std::uint8_t* topRow, std::ptrdiff_t stride,
                                            bool& isKeyFrame) override {
        // Bytes are read as blue, green, red, the order of a 32-bit DIB pixel, so qRgb(p[2], p[1],
        // p[0]) rebuilds the colour the picture was given.
        auto pixel = [](const std::uint8_t* p) { return qRgb(p[2], p[1], p[0]); };
        Log.TopLeft.push_back(pixel(topRow));
        // Steps H - 1 strides from topRow, so the stream must pass the picture's top row and a
        // stride leading down to its bottom row; the other direction would swap TopLeft and
        // BottomLeft.
        Log.BottomLeft.push_back(pixel(topRow + (H - 1) * stride));
        // Calls 0, 2, 4 and so on are key frames, and so is the call after ForceKeyFrame, even
        // when its number is odd.
        isKeyFrame = Log.Calls % 2 == 0 || Log.Forced;
        if (Log.Forced) Log.ForcedBefore.push_back(Log.Calls);
        Log.Forced = false;
        // The second byte is the call number, so a probed packet tells which Encode made it. The
        // packet is a member because Encode returns a reference to it.
        Packet.assign({std::uint8_t(0xC0), std::uint8_t(Log.Calls)});
        ++Log.Calls;
        return Packet;
    }
    void ForceKeyFrame() override { Log.Forced = true; }

private:
    int W, H;
    TLog& Log;
    std::vector<std::uint8_t> Packet;
};

// Fills with a grey and paints only the first and last rows, so flipped row order shows at once;
// with height 3 the middle row keeps qRgb(9, 9, 9).
QImage Picture(int width, int height, QRgb top, QRgb bottom) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(qRgb(9, 9, 9));
    for (int x = 0; x < width; ++x) {
        picture.setPixel(x, 0, top);
        picture.setPixel(x, height - 1, bottom);
    }
    return picture;
}

class CompressedAviStreamTest : public ::testing::Test {
protected:
    // Dir is declared before File, so File is destroyed first, before the temporary directory and
    // its files are removed.
    QTemporaryDir Dir;
    TAviFileWriter File;
    TRecordingCompressor::TLog Log;
    // Handler, KeyFrameEvery and Quality in that order, as the first test reads back 5 and 6550.
    const TCompressOptions Options{MakeFourCC('M', 'S', 'V', 'C'), 5, 6550};

    TVideoCompressorFactory Factory() {
        // Records its arguments before checking the handler, so the log is filled even when it
        // refuses. Any handler but MSVC gives nullptr, which SetFormat reports as
        // AVIERR_NOCOMPRESSOR.
        return [this](int w, int h, const TCompressOptions& o) -> std::unique_ptr<TVideoCompressor> {
            Log.Width = w;
            Log.Height = h;
            Log.Options = o;
            if (o.Handler != MakeFourCC('M', 'S', 'V', 'C')) return nullptr;
            return std::make_unique<TRecordingCompressor>(w, h, Log);
        };
    }

    // Every test starts with c.avi open and one stream created but no format set; a fatal failure
    // here skips the test body.
    void SetUp() override {
        ASSERT_EQ(File.Open(Dir.filePath("c.avi")), AVIERR_OK);
        ASSERT_EQ(File.CreateStream(10), AVIERR_OK);
    }
};

TEST_F(CompressedAviStreamTest, FramesGoThroughTheCompressorAtTheirPositions) {
    TCompressedAviStream stream(File, Options, Factory());
    TPackedDib first = MakeDIB(Picture(6, 3, qRgb(255, 0, 0), qRgb(0, 0, 255)), 32);
    ASSERT_EQ(stream.SetFormat(first.Data(), first.FormatSize()), AVIERR_OK);
    EXPECT_EQ(Log.Width, 6);
    EXPECT_EQ(Log.Height, 3);
    EXPECT_EQ(Log.Options.KeyFrameEvery, 5);
    EXPECT_EQ(Log.Options.Quality, 6550);
    EXPECT_EQ(Log.Calls, 0); // the first block only gives the format

    const int positions[] = {0, 1, 4};
    for (int i = 0; i < 3; ++i) {
        TPackedDib b = MakeDIB(Picture(6, 3, qRgb(255, 0, i), qRgb(0, i, 255)), 32);
        ASSERT_EQ(stream.Write(positions[i], b.Bits(), b.BitsSize()), AVIERR_OK);
    }
    // Length is the last written position plus one: 4 + 1 = 5, counting the empty positions 2 and
    // 3.
    EXPECT_EQ(stream.Length(), 5);
    ASSERT_EQ(File.Close(), AVIERR_OK);

    // The compressor reads the picture upright from the bottom-up block.
    ASSERT_EQ(Log.TopLeft.size(), 3u);
    // Frame i's top-left pixel is qRgb(255, 0, i). MakeDIB stores that row last, so finding it
    // through topRow shows the stream handed the rows over upright.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Log.TopLeft[i], qRgb(255, 0, i));
        EXPECT_EQ(Log.BottomLeft[i], qRgb(0, i, 255));
    }
    // The stream declares the compressor's format at its padded size.
    const TRiffLayout riff = ReadRiffLayout(Dir.filePath("c.avi"));
    // The 40 bytes of a BITMAPINFOHEADER must be present before memcpy copies them out.
    ASSERT_GE(riff.StreamFormat.size(), 40u);
    TBitmapInfoHeader stored;
    std::memcpy(&stored, riff.StreamFormat.data(), sizeof stored);
    // The 6 x 3 input is declared at the compressor's padded 8 x 4, with its 16-bit count and
    // FourCC rather than the 32-bit input's.
    EXPECT_EQ(stored.biWidth, 8);
    EXPECT_EQ(stored.biHeight, 4);
    EXPECT_EQ(stored.biBitCount, 16);
    EXPECT_EQ(stored.biCompression, MakeFourCC('M', 'S', 'V', 'C'));
    EXPECT_EQ(riff.Length, 5u);

    const TProbedStream read = ProbeAvi(Dir.filePath("c.avi"));
    ASSERT_EQ(read.Packets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.Packets[i].Position, positions[i]);
        // Packets come from Encode calls 0, 1 and 2, so 0 and 2 are key frames, the second byte
        // equals i, and the positions keep their gap.
        EXPECT_EQ(read.Packets[i].KeyFrame, i % 2 == 0);
        EXPECT_EQ(read.Packets[i].Bytes, (std::vector<std::uint8_t>{0xC0, std::uint8_t(i)}));
    }
}

TEST_F(CompressedAviStreamTest, RefusedFramesNeverReachTheCompressor) {
    TCompressedAviStream stream(File, Options, Factory());
    TPackedDib b = MakeDIB(Picture(4, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)), 32);
    ASSERT_EQ(stream.SetFormat(b.Data(), b.FormatSize()), AVIERR_OK);
    // Once the stream has its format, a second SetFormat is refused.
    EXPECT_EQ(stream.SetFormat(b.Data(), b.FormatSize()), AVIERR_UNSUPPORTED);
    ASSERT_EQ(stream.Write(2, b.Bits(), b.BitsSize()), AVIERR_OK);
    // Positions must rise: repeating 2 or going back to 1 is AVIERR_BADPARAM.
    EXPECT_EQ(stream.Write(2, b.Bits(), b.BitsSize()), AVIERR_BADPARAM);
    EXPECT_EQ(stream.Write(1, b.Bits(), b.BitsSize()), AVIERR_BADPARAM);
    TPackedDib larger = MakeDIB(Picture(8, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)), 32);
    // An 8 x 4 block's bits size differs from the 4 x 4 format's, so it fails as AVIERR_BADFORMAT
    // before a null buffer is even considered.
    EXPECT_EQ(stream.Write(3, larger.Bits(), larger.BitsSize()), AVIERR_BADFORMAT);
    EXPECT_EQ(stream.Write(3, nullptr, b.BitsSize()), AVIERR_BADPARAM);
    // Only the one accepted write reached Encode, and Length stays 2 + 1 = 3.
    EXPECT_EQ(Log.Calls, 1);
    EXPECT_EQ(stream.Length(), 3);
}

// A frame as a grab leaves it, rows from the top down, reaches the compressor upright like its block,
// and is refused where its block would be, and where the format's pixels are not 32-bit.
TEST_F(CompressedAviStreamTest, RowsFromTheTopDownGoThroughTheCompressorAsTheirBlockWould) {
    TCompressedAviStream stream(File, Options, Factory());
    const QImage picture = Picture(6, 3, qRgb(255, 0, 1), qRgb(0, 1, 255));
    TPackedDib first = MakeDIB(picture, 32);
    ASSERT_EQ(stream.SetFormat(first.Data(), first.FormatSize()), AVIERR_OK);
    // Takes the rows as a grab leaves them, top row first, with the picture's own stride and its
    // width and height.
    ASSERT_EQ(stream.WriteTopDown(1, picture.constBits(), picture.bytesPerLine(), 6, 3), AVIERR_OK);
    EXPECT_EQ(stream.WriteTopDown(1, picture.constBits(), picture.bytesPerLine(), 6, 3), AVIERR_BADPARAM);
    EXPECT_EQ(stream.WriteTopDown(2, nullptr, picture.bytesPerLine(), 6, 3), AVIERR_BADPARAM);
    // Height 2 does not match the format's 3, and a stride of 4 bytes is shorter than 6 pixels at
    // 4 bytes (24), so both fail as AVIERR_BADFORMAT.
    EXPECT_EQ(stream.WriteTopDown(2, picture.constBits(), picture.bytesPerLine(), 6, 2), AVIERR_BADFORMAT);
    EXPECT_EQ(stream.WriteTopDown(2, picture.constBits(), 4, 6, 3), AVIERR_BADFORMAT);
    // None of the refused calls ran Encode, and Length is 1 + 1 = 2.
    ASSERT_EQ(Log.Calls, 1);
    EXPECT_EQ(Log.TopLeft[0], qRgb(255, 0, 1));
    EXPECT_EQ(Log.BottomLeft[0], qRgb(0, 1, 255));
    EXPECT_EQ(stream.Length(), 2);

    // A second file is needed because this stream already has a format. Here SetFormat accepts a
    // 16-bit format, yet WriteTopDown refuses the 32-bit rows against it.
    TAviFileWriter other;
    ASSERT_EQ(other.Open(Dir.filePath("d.avi")), AVIERR_OK);
    ASSERT_EQ(other.CreateStream(10), AVIERR_OK);
    TCompressedAviStream shallow(other, Options, Factory());
    TPackedDib b16 = MakeDIB(picture, 16);
    ASSERT_EQ(shallow.SetFormat(b16.Data(), b16.FormatSize()), AVIERR_OK);
    EXPECT_EQ(shallow.WriteTopDown(0, picture.constBits(), picture.bytesPerLine(), 6, 3), AVIERR_BADFORMAT);
}

// Our own compressor makes the same packets from a frame's grabbed rows, whatever their fourth bytes
// hold, as from its block: a recording compressed in place is the recording of its blocks.
TEST_F(CompressedAviStreamTest, GrabbedRowsAndTheirBlocksGiveTheSameFile) {
    const int width = 37, height = 22;
    std::vector<QImage> frames;
    for (int i = 0; i < 7; ++i) {
        QImage frame(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Stripes that move, over a still background; the fourth byte as a grab may leave it.
                const bool stripe = (x + y + i * 3) % 11 < 4 && y > i;
                // At frame 0, pixel (1, 2) gives (1 + 2 + 0) % 11 = 3 < 4 with y 2 > 0, so it is a
                // stripe of qRgb(200, 0, 6).
                const QRgb colour = stripe ? qRgb(200, 40 * (i % 5), x * 6) : qRgb(30, 90 + y, 160);
                // Keeps the colour's low 24 bits and puts (x * 7 + y) & 0xFF in the top byte, so
                // the fourth bytes differ from pixel to pixel; equal packets from both paths show
                // they do not change the output.
                frame.setPixel(x, y, (colour & 0xFFFFFF) | (QRgb(x * 7 + y) & 0xFF) << 24);
            }
        frames.push_back(frame);
    }
    // Records the seven frames at positions 0, 2, ..., 12 through Msvc1CompressorFactory, from
    // rows or from blocks. It uses EXPECT because ASSERT cannot appear in a lambda that returns a
    // value.
    auto record = [&](const QString& name, bool fromRows) {
        TAviFileWriter file;
        EXPECT_EQ(file.Open(Dir.filePath(name)), AVIERR_OK);
        EXPECT_EQ(file.CreateStream(10), AVIERR_OK);
        TCompressedAviStream stream(file, Options, Msvc1CompressorFactory());
        // The first frame's block gives the format for both recordings, since the rows carry no
        // header of their own.
        TPackedDib first = MakeDIB(frames[0], 32);
        EXPECT_EQ(stream.SetFormat(first.Data(), first.FormatSize()), AVIERR_OK);
        for (int i = 0; i < int(frames.size()); ++i) {
            const QImage& f = frames[size_t(i)];
            TPackedDib block = MakeDIB(f, 32);
            EXPECT_EQ(fromRows ? stream.WriteTopDown(i * 2, f.constBits(), f.bytesPerLine(), width, height)
                               : stream.Write(i * 2, block.Bits(), block.BitsSize()),
                      AVIERR_OK);
        }
        EXPECT_EQ(file.Close(), AVIERR_OK);
        return ProbeAvi(Dir.filePath(name));
    };
    const TProbedStream blocks = record("blocks.avi", false);
    const TProbedStream rows = record("rows.avi", true);
    ASSERT_EQ(blocks.Packets.size(), frames.size());
    ASSERT_EQ(rows.Packets.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(rows.Packets[i].Position, blocks.Packets[i].Position);
        EXPECT_EQ(rows.Packets[i].KeyFrame, blocks.Packets[i].KeyFrame);
        EXPECT_EQ(rows.Packets[i].Bytes, blocks.Packets[i].Bytes) << "frame " << i;
    }
}

TEST_F(CompressedAviStreamTest, CompressorFailuresHaveTheirCodes) {
    TPackedDib b32 = MakeDIB(Picture(4, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)), 32);
    TPackedDib b24 = MakeDIB(Picture(4, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)), 24);
    {
        // All four blocks share File, and none of the failures gives its stream a format, which is
        // why the last block can still set one. With no factory, Write finds no compressor and
        // returns AVIERR_BADHANDLE.
        TCompressedAviStream none(File, Options, nullptr);
        EXPECT_EQ(none.SetFormat(b32.Data(), b32.FormatSize()), AVIERR_NOCOMPRESSOR);
        EXPECT_EQ(none.Write(0, b32.Bits(), b32.BitsSize()), AVIERR_BADHANDLE);
    }
    {
        TCompressOptions other = Options;
        other.Handler = MakeFourCC('X', 'V', 'I', 'D');
        TCompressedAviStream unknown(File, other, Factory());
        EXPECT_EQ(unknown.SetFormat(b32.Data(), b32.FormatSize()), AVIERR_NOCOMPRESSOR);
    }
    {
        // A factory that throws is reported as AVIERR_COMPRESSOR instead of the exception leaving
        // SetFormat.
        TCompressedAviStream throwing(
            File, Options, [](int, int, const TCompressOptions&) -> std::unique_ptr<TVideoCompressor> {
                throw std::runtime_error("no");
            });
        EXPECT_EQ(throwing.SetFormat(b32.Data(), b32.FormatSize()), AVIERR_COMPRESSOR);
    }
    {
        TCompressedAviStream stream(File, Options, Factory());
        EXPECT_EQ(stream.SetFormat(b24.Data(), b24.FormatSize()), AVIERR_BADFORMAT);
        EXPECT_EQ(Log.Calls, 0);
        // The file's stream is still without a format: a working compressor can still set one.
        EXPECT_EQ(stream.SetFormat(b32.Data(), b32.FormatSize()), AVIERR_OK);
    }
}

TEST_F(CompressedAviStreamTest, AnEncodeThatThrowsIsACompressorError) {
    // Keeps the recording compressor's format answers and only makes Encode throw.
    class TFailing : public TRecordingCompressor {
    public:
        using TRecordingCompressor::TRecordingCompressor;
        const std::vector<std::uint8_t>& Encode(const std::uint8_t*, std::ptrdiff_t, bool&) override {
            throw std::bad_alloc();
        }
    };
    TCompressedAviStream stream(File, Options, [this](int w, int h, const TCompressOptions&) {
        return std::make_unique<TFailing>(w, h, Log);
    });
    TPackedDib b = MakeDIB(Picture(4, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)), 32);
    ASSERT_EQ(stream.SetFormat(b.Data(), b.FormatSize()), AVIERR_OK);
    // std::bad_alloc from Encode becomes AVIERR_MEMORY, and the failed frame does not count
    // towards Length.
    EXPECT_EQ(stream.Write(0, b.Bits(), b.BitsSize()), AVIERR_MEMORY);
    EXPECT_EQ(stream.Length(), 0);
}

TEST_F(CompressedAviStreamTest, AnEmptyPacketIsACompressorError) {
    class TSilent : public TRecordingCompressor {
    public:
        using TRecordingCompressor::TRecordingCompressor;
        // Returns an empty packet without touching isKeyFrame or the log.
        const std::vector<std::uint8_t>& Encode(const std::uint8_t*, std::ptrdiff_t, bool&) override {
            return Nothing;
        }

    private:
        std::vector<std::uint8_t> Nothing;
    };
    TCompressedAviStream stream(File, Options, [this](int w, int h, const TCompressOptions&) {
        return std::make_unique<TSilent>(w, h, Log);
    });
    TPackedDib b = MakeDIB(Picture(4, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)), 32);
    ASSERT_EQ(stream.SetFormat(b.Data(), b.FormatSize()), AVIERR_OK);
    // An empty packet is refused as AVIERR_COMPRESSOR and nothing is written, so Length stays 0.
    EXPECT_EQ(stream.Write(0, b.Bits(), b.BitsSize()), AVIERR_COMPRESSOR);
    EXPECT_EQ(stream.Length(), 0);
}

// A frame whose packet never reached the file must not be what the next ones are predicted from.
TEST_F(CompressedAviStreamTest, AfterAFrameTheFileDidNotTakeTheNextIsAKeyFrame) {
    class TFailingOnce : public TRecordingCompressor {
    public:
        using TRecordingCompressor::TRecordingCompressor;
        const std::vector<std::uint8_t>& Encode(const std::uint8_t* top, std::ptrdiff_t stride,
                                                bool& key) override {
            // Runs the recording Encode first, so Log.Calls and the key-frame rule advance even on
            // the failing call; this class's own Calls counts separately.
            const std::vector<std::uint8_t>& packet = TRecordingCompressor::Encode(top, stride, key);
            // Its third call, the first try at position 2, returns the empty packet.
            return ++Calls == 3 ? Nothing : packet;
        }

    private:
        int Calls = 0;
        std::vector<std::uint8_t> Nothing;
    };
    TCompressedAviStream stream(File, Options, [this](int w, int h, const TCompressOptions&) {
        return std::make_unique<TFailingOnce>(w, h, Log);
    });
    TPackedDib b = MakeDIB(Picture(4, 4, qRgb(1, 2, 3), qRgb(4, 5, 6)), 32);
    ASSERT_EQ(stream.SetFormat(b.Data(), b.FormatSize()), AVIERR_OK);
    ASSERT_EQ(stream.Write(0, b.Bits(), b.BitsSize()), AVIERR_OK);
    ASSERT_EQ(stream.Write(1, b.Bits(), b.BitsSize()), AVIERR_OK);
    // Calls 0 and 1 gave a key and a predicted frame, and call 2 fails. The retry at 2 is call 3,
    // which is odd, so it is a key frame only because the stream forced one, putting 3 into
    // ForcedBefore.
    EXPECT_EQ(stream.Write(2, b.Bits(), b.BitsSize()), AVIERR_COMPRESSOR);
    ASSERT_EQ(stream.Write(2, b.Bits(), b.BitsSize()), AVIERR_OK);
    // Call 4 is even and a key frame anyway; ForcedBefore holding only 3 shows a single force, for
    // the retry.
    ASSERT_EQ(stream.Write(3, b.Bits(), b.BitsSize()), AVIERR_OK);
    EXPECT_THAT(Log.ForcedBefore, ::testing::ElementsAre(3));
    ASSERT_EQ(File.Close(), AVIERR_OK);

    const TProbedStream read = ProbeAvi(Dir.filePath("c.avi"));
    // Four packets for positions 0 to 3; the refused first try at 2 left none.
    ASSERT_EQ(read.Packets.size(), 4u);
    EXPECT_TRUE(read.Packets[2].KeyFrame); // the fourth call, forced: an odd one would be predicted
    EXPECT_FALSE(read.Packets[1].KeyFrame);
}

} // namespace
