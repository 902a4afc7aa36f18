/*
 * Tests the AVI writer. Each test writes a file into a fresh temporary folder through Open,
 * CreateStream, SetFormat and Write, then checks the result through ReadRiffLayout, which reads
 * the RIFF chunks, and through ProbeAvi or DecodeFirstFrame, which read it with FFmpeg. The tests
 * cover empty positions left between written frames, the order of calls and the error code of each
 * refusal, format checks, disk-full failures that still leave a finished file, completion by
 * CompleteWrittenAvi after a crash, and files grown past 1 GiB. The last test also reads such a
 * file back through TAVIFile.
 */
#include "platform/avi/AviFile.h"
#include "AviFixtures.h"
#include "avi/AviReader.h"
#include "platform/avi/BitmapInfoHeader.h"
#include "platform/avi/PackedDib.h"
#include "support/AviProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <gmock/gmock.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/codec_id.h>
}

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr std::uint32_t KeyFrameFlag = 0x10; // AVIIF_KEYFRAME in an idx1 entry

// Builds a 40-byte uncompressed header whose image size is one row's bytes times the height. A
// 5-by-3 frame at 32 bits, for example, takes 3 rows of 20 bytes, 60 in all.
TBitmapInfoHeader RawHeader(int width, int height, int bits) {
    TBitmapInfoHeader h;
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(bits);
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<std::uint32_t>(DibRowBytes(bits, width) * height);
    return h;
}

// Keeps the raw 16-bit image size under the Video 1 code. The test with this header shows that
// packets of any size are then stored unchecked.
TBitmapInfoHeader Msvc16Header(int width, int height) {
    TBitmapInfoHeader h = RawHeader(width, height, 16);
    h.biCompression = MakeFourCC('M', 'S', 'V', 'C');
    return h;
}

// A frame whose every byte tells which position it was written for.
std::vector<std::uint8_t> FrameFor(int position, std::size_t size) {
    // Position 2, for example, gives bytes 32, 33, ... 38, 32, ...: positions 0 to 15 each start
    // from a different multiple of 16, so a packet read back shows which write it came from.
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(position * 16 + i % 7);
    return bytes;
}

// Each test gets its own temporary folder, which is removed with the fixture.
class AviFileTest : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Opens a file with its stream and format set; the writer is left open.
    void Start(TAviFileWriter& w, const QString& file, const TBitmapInfoHeader& h, int fps = 10) {
        // A failing ASSERT here returns only from Start, so the calling test goes on. The three
        // calls must come in this order, as CallsOutOfOrderOrWithRefusedValues shows.
        ASSERT_EQ(w.Open(file), AVIERR_OK);
        ASSERT_EQ(w.CreateStream(fps), AVIERR_OK);
        ASSERT_EQ(w.SetFormat(&h, sizeof h), AVIERR_OK);
    }
};

TEST_F(AviFileTest, SkippedPositionsStayEmptyAndCountInTheLength) {
    const TBitmapInfoHeader h = RawHeader(5, 3, 32);
    const QString file = Path("gaps.avi");
    TAviFileWriter w;
    Start(w, file, h, 15);
    // Positions 3 and 4 are skipped, and every frame is written with the key flag off.
    for (int position : {0, 1, 2, 5, 6}) {
        const auto frame = FrameFor(position, h.biSizeImage);
        ASSERT_EQ(w.Write(position, frame.data(), frame.size(), false), AVIERR_OK) << position;
    }
    // The length is the last position plus one: 6 + 1 = 7, skipped positions included.
    EXPECT_EQ(w.Length(), 7);
    ASSERT_EQ(w.Close(), AVIERR_OK);
    EXPECT_FALSE(w.IsOpen());

    const TRiffLayout riff = ReadRiffLayout(file);
    // The time base is Scale/Rate, 1/15 of a second a position, so the stored rate is the fps
    // given to CreateStream.
    EXPECT_EQ(riff.Scale, 1u);
    EXPECT_EQ(riff.Rate, 15u);
    EXPECT_EQ(riff.Length, 7u);
    EXPECT_EQ(riff.MainHeaderFrames, 7u);
    ASSERT_EQ(riff.Index.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // Skipped positions get index entries of size 0 under the same chunk id, which keeps each
        // later frame at its own time.
        const bool empty = i == 3 || i == 4;
        EXPECT_EQ(riff.Index[i].ChunkId, MakeFourCC('0', '0', 'd', 'c')) << i;
        EXPECT_EQ(riff.Index[i].Size, empty ? 0u : h.biSizeImage) << i;
        // Uncompressed frames are key frames whatever the caller said; empty ones are not.
        EXPECT_EQ(riff.Index[i].Flags & KeyFrameFlag, empty ? 0u : KeyFrameFlag) << i;
    }

    const TProbedStream read = ProbeAvi(file);
    ASSERT_TRUE(read.Opened);
    EXPECT_EQ(read.CodecId, AV_CODEC_ID_RAWVIDEO);
    // FFmpeg counts all 7 positions, but finds packets only for the five written ones, each at its
    // own timestamp, so a gap reads as time held and not as missing frames.
    EXPECT_EQ(read.FrameCount, 7);
    EXPECT_EQ(read.TimeBaseNum, 1);
    EXPECT_EQ(read.TimeBaseDen, 15);
    EXPECT_EQ(read.FrameRateNum, 15);
    EXPECT_EQ(read.FrameRateDen, 1);
    EXPECT_EQ(read.Width, 5);
    EXPECT_EQ(read.Height, 3);
    EXPECT_THAT(read.IndexTimestamps, ElementsAre(0, 1, 2, 5, 6));
    ASSERT_EQ(read.Packets.size(), 5u);
    const int positions[] = {0, 1, 2, 5, 6};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(read.Packets[i].Position, positions[i]);
        EXPECT_TRUE(read.Packets[i].KeyFrame);
        EXPECT_EQ(read.Packets[i].Bytes, FrameFor(positions[i], h.biSizeImage)) << positions[i];
    }
}

// Nothing is written before position 3, yet the file starts at position 0 with three empty
// entries, which makes the length 5.
TEST_F(AviFileTest, LateFirstFrameKeepsItsPosition) {
    const TBitmapInfoHeader h = RawHeader(4, 2, 24);
    const QString file = Path("late.avi");
    TAviFileWriter w;
    Start(w, file, h);
    for (int position : {3, 4}) {
        const auto frame = FrameFor(position, h.biSizeImage);
        ASSERT_EQ(w.Write(position, frame.data(), frame.size(), true), AVIERR_OK);
    }
    ASSERT_EQ(w.Close(), AVIERR_OK);

    const TRiffLayout riff = ReadRiffLayout(file);
    EXPECT_EQ(riff.Length, 5u);
    ASSERT_EQ(riff.Index.size(), 5u);
    EXPECT_THAT((std::vector<std::uint32_t>{riff.Index[0].Size, riff.Index[1].Size, riff.Index[2].Size,
                                            riff.Index[3].Size, riff.Index[4].Size}),
                ElementsAre(0u, 0u, 0u, h.biSizeImage, h.biSizeImage));
    const TProbedStream read = ProbeAvi(file);
    ASSERT_EQ(read.Packets.size(), 2u);
    EXPECT_EQ(read.Packets[0].Position, 3);
    EXPECT_EQ(read.Packets[0].Bytes, FrameFor(3, h.biSizeImage));
    EXPECT_EQ(read.Packets[1].Position, 4);
}

// Positions must rise strictly. A repeat of 0 or 2, a 1 after 2, and -1 are each refused, and none
// of the refused data (all made for position 9) reaches the file.
TEST_F(AviFileTest, RepeatedOrEarlierPositionIsRefusedAndNothingIsAppended) {
    const TBitmapInfoHeader h = RawHeader(2, 2, 32);
    const QString file = Path("repeat.avi");
    TAviFileWriter w;
    Start(w, file, h);
    const auto frame = [&](int p) { return FrameFor(p, h.biSizeImage); };
    ASSERT_EQ(w.Write(0, frame(0).data(), h.biSizeImage, true), AVIERR_OK);
    EXPECT_EQ(w.Write(0, frame(9).data(), h.biSizeImage, true), AVIERR_BADPARAM);
    ASSERT_EQ(w.Write(2, frame(2).data(), h.biSizeImage, true), AVIERR_OK);
    EXPECT_EQ(w.Write(2, frame(9).data(), h.biSizeImage, true), AVIERR_BADPARAM);
    EXPECT_EQ(w.Write(1, frame(9).data(), h.biSizeImage, true), AVIERR_BADPARAM);
    EXPECT_EQ(w.Write(-1, frame(9).data(), h.biSizeImage, true), AVIERR_BADPARAM);
    // Only the accepted positions 0 and 2 count: 2 + 1 = 3.
    EXPECT_EQ(w.Length(), 3);
    ASSERT_EQ(w.Write(3, frame(3).data(), h.biSizeImage, true), AVIERR_OK);
    ASSERT_EQ(w.Close(), AVIERR_OK);

    EXPECT_EQ(ReadRiffLayout(file).Length, 4u);
    const TProbedStream read = ProbeAvi(file);
    ASSERT_EQ(read.Packets.size(), 3u);
    EXPECT_EQ(read.Packets[0].Bytes, frame(0));
    EXPECT_EQ(read.Packets[1].Position, 2);
    EXPECT_EQ(read.Packets[1].Bytes, frame(2));
    EXPECT_EQ(read.Packets[2].Position, 3);
    EXPECT_EQ(read.Packets[2].Bytes, frame(3));
}

// Compressed packets of 5, 1 and 3 bytes are stored as given, although none matches the header's
// image size. Unlike raw frames, they keep the key flag the caller passed.
TEST_F(AviFileTest, CompressedPacketsAreStoredAsGivenUnderTheMicrosoftVideo1Code) {
    const TBitmapInfoHeader h = Msvc16Header(8, 4);
    const QString file = Path("msvc.avi");
    TAviFileWriter w;
    Start(w, file, h, 25);
    const std::vector<std::vector<std::uint8_t>> packets = {{1, 2, 3, 4, 5}, {0xFF}, {9, 8, 7}};
    const bool keys[] = {true, false, true};
    const int positions[] = {0, 1, 3};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(w.Write(positions[i], packets[i].data(), packets[i].size(), keys[i]), AVIERR_OK);
    ASSERT_EQ(w.Close(), AVIERR_OK);

    const TRiffLayout riff = ReadRiffLayout(file);
    EXPECT_EQ(riff.StreamHandler, MakeFourCC('M', 'S', 'V', 'C'));
    // The stored format must hold at least the 40-byte header before it is read back.
    ASSERT_GE(riff.StreamFormat.size(), 40u);
    TBitmapInfoHeader stored;
    std::memcpy(&stored, riff.StreamFormat.data(), sizeof stored);
    EXPECT_EQ(stored.biCompression, MakeFourCC('M', 'S', 'V', 'C'));
    EXPECT_EQ(stored.biWidth, 8);
    EXPECT_EQ(stored.biHeight, 4);
    EXPECT_EQ(stored.biBitCount, 16);
    EXPECT_EQ(riff.Rate, 25u);
    EXPECT_EQ(riff.Length, 4u);
    ASSERT_EQ(riff.Index.size(), 4u);
    EXPECT_EQ(riff.Index[0].Flags & KeyFrameFlag, KeyFrameFlag);
    EXPECT_EQ(riff.Index[1].Flags & KeyFrameFlag, 0u);
    // Position 2 was skipped, so its entry is empty.
    EXPECT_EQ(riff.Index[2].Size, 0u);
    EXPECT_EQ(riff.Index[3].Flags & KeyFrameFlag, KeyFrameFlag);

    const TProbedStream read = ProbeAvi(file);
    EXPECT_EQ(read.CodecId, AV_CODEC_ID_MSVIDEO1);
    ASSERT_EQ(read.Packets.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.Packets[i].Position, positions[i]);
        EXPECT_EQ(read.Packets[i].KeyFrame, keys[i]);
        EXPECT_EQ(read.Packets[i].Bytes, packets[i]);
    }
}

// A block made from a picture reads back through FFmpeg's decoder as the same picture, upright:
// bottom-up rows, the colour table and the unused top byte all come through.
TEST_F(AviFileTest, PackedBlocksDecodeUpright) {
    // At 5 pixels wide, 24-bit rows need padding, and the colours cycle through (x + 2y) mod 6, so
    // each row starts on a different colour and a flipped or shifted row would show.
    QImage picture(5, 3, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0),     qRgb(0, 255, 0), qRgb(0, 0, 255),
                            qRgb(255, 255, 255), qRgb(0, 0, 0),   qRgb(51, 102, 153)};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixel(x, y, colours[(x + 2 * y) % 6]);

    struct Case {
        int bits;
        int tolerance; // 5-5-5 keeps 5 bits a channel; the others hold these colours exactly
    } cases[] = {{32, 0}, {24, 0}, {16, 7}, {8, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        // Each depth packs the same picture. At 8 bits the six colours must go through a colour
        // table.
        TPackedDib block = MakeDIB(picture, c.bits);
        ASSERT_TRUE(block);
        const QString file = Path(QString("upright%1.avi").arg(c.bits));
        TAviFileWriter w;
        ASSERT_EQ(w.Open(file), AVIERR_OK);
        ASSERT_EQ(w.CreateStream(10), AVIERR_OK);
        // The block gives the header and any colour table as the format, and its pixel bytes as
        // the one frame.
        ASSERT_EQ(w.SetFormat(block.Data(), block.FormatSize()), AVIERR_OK);
        ASSERT_EQ(w.Write(0, block.Bits(), block.BitsSize(), true), AVIERR_OK);
        ASSERT_EQ(w.Close(), AVIERR_OK);

        const QImage decoded = DecodeFirstFrame(file);
        ASSERT_EQ(decoded.size(), picture.size());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const QRgb want = picture.pixel(x, y), got = decoded.pixel(x, y);
                // An alpha of 255 shows that the unused top byte of 32-bit pixels is not read as
                // transparency.
                EXPECT_EQ(qAlpha(got), 255) << x << "," << y;
                EXPECT_LE(std::abs(qRed(got) - qRed(want)), c.tolerance) << x << "," << y;
                EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), c.tolerance) << x << "," << y;
                EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), c.tolerance) << x << "," << y;
            }
        // At 8 bits the format is the 40-byte header plus 256 table entries of 4 bytes, 1024 in
        // all, stored byte for byte.
        if (c.bits == 8) {
            const TRiffLayout riff = ReadRiffLayout(file);
            ASSERT_EQ(riff.StreamFormat.size(), 40u + 1024u);
            EXPECT_EQ(std::memcmp(riff.StreamFormat.data() + 40, block.Data() + 40, 1024), 0);
        }
    }
}

// Every path that cannot be opened for writing gives the same code, leaves the writer closed, and
// makes the next call a bad-handle error.
TEST_F(AviFileTest, UnopenablePathsGiveTheFileOpenCode) {
    QFile plain(Path("plain.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    std::vector<QString> paths = {
        Path("no such folder/x.avi"), // missing folder
        Path("plain.txt/x.avi"),      // a file where a folder should be
        Dir.path(),                   // a folder
        "/sys/x.avi",                 // access denied even to the superuser
        "",
    };
    if (geteuid() != 0) {
        // Permissions bind everyone but the superuser.
        const QString locked = Path("locked");
        ASSERT_TRUE(QDir().mkdir(locked));
        // The folder can be read and entered but not written, so no file can be made in it.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        paths.push_back(locked + "/x.avi");
        const QString readOnly = Path("readonly.avi");
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        // The file exists but is read-only, so opening it for writing fails.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
        paths.push_back(readOnly);
    }
    for (const QString& path : paths) {
        TAviFileWriter w;
        EXPECT_EQ(w.Open(path), AVIERR_FILEOPEN) << path.toStdString();
        EXPECT_FALSE(w.IsOpen());
        EXPECT_EQ(w.CreateStream(10), AVIERR_BADHANDLE);
    }
}

TEST_F(AviFileTest, NamesAreFileNamesNotProtocols) {
    // Relative, a name like this one would otherwise select FFmpeg's pipe protocol.
    const QString saved = QDir::currentPath();
    // The results are kept in variables and checked only after the folder is restored, so no
    // failing check can leave the working folder changed for later tests.
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    const TBitmapInfoHeader h = RawHeader(1, 1, 24);
    TAviFileWriter w;
    const AviResult opened = w.Open("pipe:1.avi");
    const AviResult created = w.CreateStream(10);
    const AviResult formatted = w.SetFormat(&h, sizeof h);
    // A 1-by-1 frame at 24 bits is one 3-byte pixel padded to a 4-byte row, which matches the
    // header's image size.
    const std::uint8_t pixel[4] = {1, 2, 3, 0};
    const AviResult written = w.Write(0, pixel, sizeof pixel, true);
    const AviResult closed = w.Close();
    QDir::setCurrent(saved);
    EXPECT_EQ(opened, AVIERR_OK);
    EXPECT_EQ(created, AVIERR_OK);
    EXPECT_EQ(formatted, AVIERR_OK);
    EXPECT_EQ(written, AVIERR_OK);
    EXPECT_EQ(closed, AVIERR_OK);
    // A file of that literal name exists in the temporary folder and holds the one frame.
    EXPECT_EQ(ReadRiffLayout(Path("pipe:1.avi")).Length, 1u);
}

TEST_F(AviFileTest, CallsOutOfOrderOrWithRefusedValues) {
    const TBitmapInfoHeader h = RawHeader(2, 2, 32);
    const std::vector<std::uint8_t> frame(h.biSizeImage);
    TAviFileWriter w;
    // Before Open, each call except Close is refused as a bad handle; Close on a writer that was
    // never opened succeeds.
    EXPECT_EQ(w.CreateStream(10), AVIERR_BADHANDLE);
    EXPECT_EQ(w.SetFormat(&h, sizeof h), AVIERR_BADHANDLE);
    EXPECT_EQ(w.Write(0, frame.data(), frame.size(), true), AVIERR_BADHANDLE);
    EXPECT_EQ(w.Close(), AVIERR_OK);

    ASSERT_EQ(w.Open(Path("order.avi")), AVIERR_OK);
    // A second Open while a file is open is refused and leaves the first file open.
    EXPECT_EQ(w.Open(Path("other.avi")), AVIERR_BADHANDLE);
    EXPECT_EQ(w.SetFormat(&h, sizeof h), AVIERR_BADHANDLE);
    // Rates from 1 to 1000 are accepted; 0 and 1001 are refused.
    EXPECT_EQ(w.CreateStream(0), AVIERR_BADPARAM);
    EXPECT_EQ(w.CreateStream(1001), AVIERR_BADPARAM);
    ASSERT_EQ(w.CreateStream(1000), AVIERR_OK);
    // Only one stream is made: a second is unsupported.
    EXPECT_EQ(w.CreateStream(10), AVIERR_UNSUPPORTED);
    EXPECT_EQ(w.Write(0, frame.data(), frame.size(), true), AVIERR_BADHANDLE);
    ASSERT_EQ(w.SetFormat(&h, sizeof h), AVIERR_OK);
    EXPECT_EQ(w.SetFormat(&h, sizeof h), AVIERR_UNSUPPORTED);
    // A raw frame one byte short of the header's image size is a bad format; a size of 0 or no
    // data is a bad parameter.
    EXPECT_EQ(w.Write(0, frame.data(), frame.size() - 1, true), AVIERR_BADFORMAT);
    EXPECT_EQ(w.Write(0, frame.data(), 0, true), AVIERR_BADPARAM);
    EXPECT_EQ(w.Write(0, nullptr, frame.size(), true), AVIERR_BADPARAM);
    // None of the refused writes counts in the length.
    EXPECT_EQ(w.Length(), 0);
    EXPECT_EQ(w.Close(), AVIERR_OK);
    // Closing twice is allowed, and the file keeps the rate of the stream that was accepted.
    EXPECT_EQ(w.Close(), AVIERR_OK);
    EXPECT_EQ(ReadRiffLayout(Path("order.avi")).Rate, 1000u);
}

// Each case below is refused as a bad format, and after all of them the same stream still takes a
// good format and a frame.
TEST_F(AviFileTest, RefusedFormatsLeaveTheStreamReadyForAnother) {
    struct Case {
        const char* what;
        TBitmapInfoHeader header;
        std::size_t size;
    };
    auto with = [](auto change) {
        TBitmapInfoHeader h = RawHeader(4, 4, 24);
        change(h);
        return h;
    };
    const Case cases[] = {
        {"larger header", with([](auto& h) { h.biSize = 108; }), 108},
        {"no planes", with([](auto& h) { h.biPlanes = 0; }), 40},
        {"top-down rows", with([](auto& h) { h.biHeight = -4; }), 40},
        {"zero width", with([](auto& h) { h.biWidth = 0; }), 40},
        {"bit fields", with([](auto& h) { h.biCompression = 3; }), 40},
        {"12 bits", with([](auto& h) { h.biBitCount = 12; }), 40},
        {"wrong image size", with([](auto& h) { h.biSizeImage = 7; }), 40},
        {"unknown code", with([](auto& h) { h.biCompression = MakeFourCC('X', 'V', 'I', 'D'); }), 40},
        {"24-bit Video 1", with([](auto& h) { h.biCompression = MakeFourCC('C', 'R', 'A', 'M'); }), 40},
        {"table missing", with([](auto& h) {
             h.biBitCount = 8;
             h.biSizeImage = 16;
             h.biClrUsed = 256;
         }),
         40},
        {"table too long", with([](auto& h) {
             // 4 bits index at most 16 colours, so a table of 17 entries (68 bytes) is one too
             // many.
             h.biBitCount = 4;
             h.biSizeImage = 8;
             h.biClrUsed = 17;
         }),
         40 + 68},
        {"short header", RawHeader(4, 4, 24), 39},
    };
    TAviFileWriter w;
    ASSERT_EQ(w.Open(Path("refused.avi")), AVIERR_OK);
    ASSERT_EQ(w.CreateStream(10), AVIERR_OK);
    for (const Case& c : cases) {
        // The buffer always holds the whole header, so the copy stays in bounds even for the
        // 39-byte case; only c.size tells SetFormat how much there is.
        std::vector<std::uint8_t> bytes(std::max<std::size_t>(c.size, sizeof c.header));
        std::memcpy(bytes.data(), &c.header, sizeof c.header);
        EXPECT_EQ(w.SetFormat(bytes.data(), c.size), AVIERR_BADFORMAT) << c.what;
    }
    // No data is also a bad format, not a crash.
    EXPECT_EQ(w.SetFormat(nullptr, 40), AVIERR_BADFORMAT);
    const TBitmapInfoHeader good = RawHeader(4, 4, 24);
    ASSERT_EQ(w.SetFormat(&good, sizeof good), AVIERR_OK);
    const std::vector<std::uint8_t> frame(good.biSizeImage, 0x5A);
    // The frame written after the refusals reads back intact.
    ASSERT_EQ(w.Write(0, frame.data(), frame.size(), true), AVIERR_OK);
    ASSERT_EQ(w.Close(), AVIERR_OK);
    const TProbedStream read = ProbeAvi(Path("refused.avi"));
    ASSERT_EQ(read.Packets.size(), 1u);
    EXPECT_EQ(read.Packets[0].Bytes, frame);
}

// A 4-bit format whose table lists only 2 colours is stored with the full 16 entries: the 2 given
// ones first, then zeros.
TEST_F(AviFileTest, ShortTableIsPaddedToTheFullOne) {
    TBitmapInfoHeader h = RawHeader(4, 1, 4);
    h.biClrUsed = 2;
    std::uint8_t format[40 + 8];
    std::memcpy(format, &h, 40);
    const std::uint32_t table[2] = {0x00112233, 0x00445566};
    std::memcpy(format + 40, table, sizeof table);
    TAviFileWriter w;
    ASSERT_EQ(w.Open(Path("short.avi")), AVIERR_OK);
    ASSERT_EQ(w.CreateStream(10), AVIERR_OK);
    ASSERT_EQ(w.SetFormat(format, sizeof format), AVIERR_OK);
    // Four pixels at 4 bits fill 2 bytes, and the row is padded to 4. The two bytes give pixel
    // indices 0, 1, 1, 0, so only the two given colours are used.
    const std::uint8_t pixels[4] = {0x01, 0x10, 0, 0};
    ASSERT_EQ(w.Write(0, pixels, sizeof pixels, true), AVIERR_OK);
    ASSERT_EQ(w.Close(), AVIERR_OK);
    const TRiffLayout riff = ReadRiffLayout(Path("short.avi"));
    ASSERT_EQ(riff.StreamFormat.size(), 40u + 64u);
    std::uint32_t stored[16];
    std::memcpy(stored, riff.StreamFormat.data() + 40, sizeof stored);
    EXPECT_EQ(stored[0], 0x00112233u);
    EXPECT_EQ(stored[1], 0x00445566u);
    EXPECT_EQ(stored[2], 0u);
    EXPECT_EQ(stored[15], 0u);
}

TEST_F(AviFileTest, FullDiskIsAWriteError) {
    // /dev/full takes the open and refuses every byte, as a full disk does.
    const TBitmapInfoHeader h = RawHeader(2, 2, 32);
    TAviFileWriter w;
    // The open succeeds; the first bytes go out at SetFormat, so the failure shows there, and
    // Close reports it as well.
    ASSERT_EQ(w.Open("/dev/full"), AVIERR_OK);
    ASSERT_EQ(w.CreateStream(10), AVIERR_OK);
    EXPECT_EQ(w.SetFormat(&h, sizeof h), AVIERR_FILEWRITE);
    EXPECT_EQ(w.Close(), AVIERR_FILEWRITE);
}

// A full disk mid-recording: the failure is answered, and the file is completed all the same with
// every frame written before it, so that players and our reader find them.
TEST_F(AviFileTest, WriteErrorMidwayIsReportedAndTheFileKeepsEveryFrameBeforeIt) {
    // Four frames of pixels alone fill 64 KiB, so with their chunk headers the failure comes at
    // position 3 at the latest.
    const TBitmapInfoHeader h = RawHeader(64, 64, 32); // 16 KiB a frame
    const QString file = Path("limited.avi");
    int position = 0;
    {
        FileSizeLimit limit(64 * 1024);
        TAviFileWriter w;
        Start(w, file, h);
        AviResult result = AVIERR_OK;
        while (position < 10) {
            const auto frame = FrameFor(position, h.biSizeImage);
            if ((result = w.Write(position, frame.data(), frame.size(), true)) != AVIERR_OK) break;
            ++position;
        }
        // The loop stops at the first failed write, so position ends as the count of frames
        // written before it.
        EXPECT_EQ(result, AVIERR_FILEWRITE);
        EXPECT_GT(position, 0);
        EXPECT_LT(position, 10);
        // After a failure the writer keeps refusing frames and reports the failure again at Close,
        // yet still completes the file.
        const auto frame = FrameFor(position + 1, h.biSizeImage);
        EXPECT_EQ(w.Write(position + 1, frame.data(), frame.size(), true), AVIERR_FILEWRITE);
        EXPECT_EQ(w.Close(), AVIERR_FILEWRITE);
    }
    const TRiffLayout riff = ReadRiffLayout(file);
    // The failed frame is not counted: the file holds exactly the frames written before it, each
    // marked as a key frame.
    EXPECT_EQ(riff.Length, std::uint32_t(position));
    EXPECT_EQ(riff.MainHeaderFrames, std::uint32_t(position));
    ASSERT_EQ(riff.Index.size(), std::size_t(position));
    for (int i = 0; i < position; ++i)
        EXPECT_EQ(riff.Index[i].Flags & KeyFrameFlag, KeyFrameFlag) << i;
    const TProbedStream read = ProbeAvi(file);
    ASSERT_TRUE(read.Opened);
    EXPECT_EQ(read.FrameCount, position);
    ASSERT_EQ(read.Packets.size(), std::size_t(position));
    for (int i = 0; i < position; ++i)
        EXPECT_EQ(read.Packets[i].Bytes, FrameFor(i, h.biSizeImage)) << i;
}

// Where even the index finds no room, the last frames give up theirs: the file stays complete.
TEST_F(AviFileTest, AnIndexWithoutRoomTakesThatOfTheLastFrames) {
    const TBitmapInfoHeader h = RawHeader(64, 64, 32);
    const QString file = Path("unfinished.avi"), copy = Path("copy.avi");
    TAviFileWriter w;
    Start(w, file, h);
    std::vector<bool> keys;
    for (int position = 0; position < 6; ++position) {
        const auto frame = FrameFor(position, h.biSizeImage);
        ASSERT_EQ(w.Write(position, frame.data(), frame.size(), true), AVIERR_OK);
        keys.push_back(true);
    }
    // The file as a crash leaves it: every frame on the disk, no index, and a torn last chunk.
    ASSERT_TRUE(QFile::copy(file, copy));
    ASSERT_EQ(w.Close(), AVIERR_OK);
    QFile torn(copy);
    // Each frame chunk has an 8-byte header before its 16 KiB of pixels, so the sixth chunk starts
    // one chunk before the end of the copy.
    const qint64 chunk = 8 + h.biSizeImage;
    const qint64 sixthChunk = torn.size() - chunk;
    // Cutting 100 bytes tears the sixth frame's chunk.
    ASSERT_TRUE(torn.resize(torn.size() - 100));
    int kept = 0;
    {
        // Once the torn chunk is cut off, room for 50 bytes: an index of five frames takes 88.
        FileSizeLimit limit(sixthChunk + 50);
        // It is given the key flag of each of the six frames, and returns how many frames the
        // completed file keeps.
        kept = CompleteWrittenAvi(QFile::encodeName(copy), keys);
    }
    EXPECT_EQ(kept, 4); // the torn sixth and the fifth, whose room the index took
    const TRiffLayout riff = ReadRiffLayout(copy);
    EXPECT_EQ(riff.Length, 4u);
    EXPECT_EQ(riff.Index.size(), 4u);
    const TProbedStream read = ProbeAvi(copy);
    ASSERT_EQ(read.Packets.size(), 4u);
    EXPECT_EQ(read.Packets[3].Bytes, FrameFor(3, h.biSizeImage));
}

// The writer is destroyed without Close, and the file is completed all the same: positions 0 and
// 2, with the empty 1 between them, make a length of 3.
TEST_F(AviFileTest, DestructionCompletesTheFile) {
    const TBitmapInfoHeader h = RawHeader(3, 1, 24);
    const QString file = Path("scoped.avi");
    {
        TAviFileWriter w;
        Start(w, file, h);
        const std::vector<std::uint8_t> frame(h.biSizeImage, 1);
        ASSERT_EQ(w.Write(0, frame.data(), frame.size(), true), AVIERR_OK);
        ASSERT_EQ(w.Write(2, frame.data(), frame.size(), true), AVIERR_OK);
    }
    const TRiffLayout riff = ReadRiffLayout(file);
    EXPECT_EQ(riff.Length, 3u);
    EXPECT_EQ(riff.Index.size(), 3u);
}

TEST_F(AviFileTest, ReopenAfterCloseWritesANewFile) {
    const TBitmapInfoHeader h = RawHeader(3, 1, 24);
    const std::vector<std::uint8_t> frame(h.biSizeImage, 1);
    TAviFileWriter w;
    // The first file ends at position 4, a length of 5.
    Start(w, Path("first.avi"), h);
    ASSERT_EQ(w.Write(4, frame.data(), frame.size(), true), AVIERR_OK);
    ASSERT_EQ(w.Close(), AVIERR_OK);
    Start(w, Path("second.avi"), h);
    // Reopening starts from zero, so the second file is not a continuation of the first.
    EXPECT_EQ(w.Length(), 0);
    ASSERT_EQ(w.Write(0, frame.data(), frame.size(), true), AVIERR_OK);
    ASSERT_EQ(w.Close(), AVIERR_OK);
    EXPECT_EQ(ReadRiffLayout(Path("first.avi")).Length, 5u);
    EXPECT_EQ(ReadRiffLayout(Path("second.avi")).Length, 1u);
}

} // namespace

namespace {

// Past 1 GiB the muxer goes on in OpenDML parts: the stream header still counts every position,
// the main header only those of the first part, and a reader finds every frame through the
// OpenDML index.
TEST_F(AviFileTest, FilesPastOneGibibyteGoOnInOpenDmlParts) {
    const TBitmapInfoHeader h = RawHeader(1024, 1024, 32); // 4 MiB a frame
    // 280 frames of 4 MiB make 1120 MiB, past 1 GiB, so the file must go on in a second part.
    const int frames = 280;                                // 1.1 GiB
    const int skipped = 270;                               // an empty position in the second part
    const QString file = Path("large.avi");
    std::vector<std::uint8_t> frame(h.biSizeImage);
    TAviFileWriter w;
    Start(w, file, h);
    for (int position = 0; position < frames; ++position) {
        if (position == skipped) continue;
        // Only the first 64 bytes of each frame carry the mark, position & 0xFF, which is enough
        // to check what is read back.
        std::memset(frame.data(), position & 0xFF, 64); // a mark at the start of each frame
        ASSERT_EQ(w.Write(position, frame.data(), frame.size(), true), AVIERR_OK) << position;
    }
    ASSERT_EQ(w.Close(), AVIERR_OK);
    EXPECT_GT(QFileInfo(file).size(), 1024ll * 1024 * 1024);

    const TRiffLayout riff = ReadRiffLayout(file);
    // The first RIFF form is 'AVI ' and each later part is 'AVIX'.
    ASSERT_GE(riff.RiffForms.size(), 2u);
    EXPECT_EQ(riff.RiffForms[0], MakeFourCC('A', 'V', 'I', ' '));
    EXPECT_EQ(riff.RiffForms[1], MakeFourCC('A', 'V', 'I', 'X'));
    EXPECT_TRUE(riff.HasOpenDmlIndex);
    EXPECT_EQ(riff.Length, std::uint32_t(frames));
    // The main header counts only the frames of the first part, while the stream header's length
    // counts all 280 positions.
    EXPECT_LT(riff.MainHeaderFrames, std::uint32_t(frames));

    const TProbedStream read = ProbeAvi(file, false);
    ASSERT_TRUE(read.Opened);
    EXPECT_EQ(read.FrameCount, frames);
    // The one skipped position has no index entry: entry 269 is at time 269, and the next, entry
    // 270, is at time 271.
    ASSERT_EQ(read.IndexTimestamps.size(), std::size_t(frames - 1));
    EXPECT_EQ(read.IndexTimestamps[skipped - 1], skipped - 1);
    EXPECT_EQ(read.IndexTimestamps[skipped], skipped + 1);
    EXPECT_EQ(read.IndexTimestamps.back(), frames - 1);
    // The last frame, in the second part, holds what was written for its position.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(f.seek(read.IndexPositions.back()));
    // The last chunk is read as its 8-byte header and the first 64 pixel bytes. Its id is "00dc",
    // and the mark of position 279 is 279 & 0xFF.
    const QByteArray chunk = f.read(8 + 64);
    ASSERT_EQ(chunk.size(), 8 + 64);
    EXPECT_EQ(chunk.left(4), QByteArray("00dc"));
    EXPECT_EQ(std::uint8_t(chunk[8]), std::uint8_t((frames - 1) & 0xFF));
    EXPECT_EQ(std::uint8_t(chunk[8 + 63]), std::uint8_t((frames - 1) & 0xFF));
    f.close();

    // Our reader counts every frame of every part, and finds each one.
    TAVIFile avi;
    ASSERT_NO_THROW(avi.Open(file));
    EXPECT_EQ(avi.FrameCount(), std::uint32_t(frames));
    for (int position : {frames - 1, skipped, 3, skipped + 1}) {
        // The empty position 270 shows the frame before it, position 269.
        const int shows = position == skipped ? skipped - 1 : position;
        const QImage* frame = avi.GetFrame(position);
        ASSERT_NE(frame, nullptr) << position;
        // The first stored row is the picture's bottom row, and in a 32-bit pixel the first byte
        // is blue, so the mark shows in the blue of pixel (0, height - 1).
        EXPECT_EQ(qBlue(frame->pixel(0, h.biHeight - 1)), shows & 0xFF) << position; // rows run bottom-up
    }
    avi.Close();
    QFile::remove(file);
}

} // namespace
