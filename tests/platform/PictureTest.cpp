/*
 * Checks that picture files of each registered format decode to straight ARGB images, and that
 * damaged, truncated or oversized files end in the expected exception rather than a crash, a hang
 * or a large allocation. The anonymous-namespace helpers build each file byte by byte:
 * little-endian bitmap and icon headers, PNG chunks with their CRCs, and GIFs through giflib. This
 * lets a case change exactly one field. The PictureTest fixture writes the bytes into a temporary
 * directory under a chosen name, because the extension picks the decoder, and loads them back.
 * Most failure tests compare TPicture::LoadFromFile, which separates read errors from refused
 * data, with LoadStampPicture, which tries a plain bitmap reading after stream errors and
 * otherwise reports EInvalidGraphic. The last tests cover peak memory for tiny files that claim
 * huge sizes, scan counts in progressive JPEGs, the stamp cache keyed on file size and
 * modification time, and refusal of files that are not regular files.
 */
#include "platform/picture/Picture.h"
#include "platform/Exceptions.h"
#include "platform/canvas/Canvas.h"
#include "platform/picture/BitmapGraphic.h"
#include "platform/picture/IconGraphic.h"
#include "platform/picture/JpegFormat.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/StampPictureCache.h"
#include "support/PeakMemory.h"
#include "support/ProgressiveJpeg.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Writes two bytes, low first, as bitmap and icon headers store them; only the low 16 bits of v
// survive, so U16(0x1234) gives 0x34, 0x12.
QByteArray U16(uint32_t v) {
    QByteArray b(2, '\0');
    b[0] = char(v);
    b[1] = char(v >> 8);
    return b;
}

// Writes the low half first, so U32(0x00010002) gives 02 00 01 00; negative fields arrive through
// uint32_t casts and come out in two's complement, e.g. -2 as FE FF FF FF.
QByteArray U32(uint32_t v) {
    return U16(v & 0xFFFF) + U16(v >> 16);
}

// char(v) keeps only the low byte, so callers pass 0 to 255 or values they have masked themselves.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

// Builds a 40-byte info header: size 40, width, height, one plane, bit count, compression, then
// image size and both resolutions as zero, colours used, and colours important as zero. The height
// sits at byte 8, which the top-down case overwrites. By the bitmap format, a zero coloursUsed
// means a full table of 2 to the power of bits entries.
QByteArray InfoHeader(int32_t width, int32_t height, int bits, uint32_t compression = 0,
                      uint32_t coloursUsed = 0) {
    return U32(40) + U32(uint32_t(width)) + U32(uint32_t(height)) + U16(1) + U16(bits) + U32(compression) +
           U32(0) + U32(0) + U32(0) + U32(coloursUsed) + U32(0);
}

// Writes each colour as blue, green, red; entrySize 4 adds the reserved zero of an info-header
// table and 3 gives the core-header form, so two colours take 8 or 6 bytes.
QByteArray Palette(std::initializer_list<QRgb> colours, int entrySize = 4) {
    QByteArray b;
    for (QRgb c : colours) {
        b += Bytes({qBlue(c), qGreen(c), qRed(c)});
        if (entrySize == 4) b += '\0';
    }
    return b;
}

// Rows in file order, each padded to a multiple of 4 bytes.
QByteArray Rows(std::initializer_list<QByteArray> rows) {
    // r is taken by value, so padding a row changes only the copy; a 3-byte row grows to 4 and a
    // 6-byte row to 8.
    QByteArray b;
    for (QByteArray r : rows) {
        while (r.size() % 4)
            r += '\0';
        b += r;
    }
    return b;
}

// A bitmap file: file header, then the headers and colour table, then the pixels. A declared size or
// pixel offset of -1 is the true one.
QByteArray BmpFile(const QByteArray& headers, const QByteArray& bits, qint64 declaredSize = -1,
                   qint64 offBits = -1) {
    // The true size is the 14-byte file header, then headers and table, then pixels; e.g. an info
    // header, a two-entry table and one 4-byte row give 14 + 48 + 4 = 66.
    const qint64 size = 14 + headers.size() + bits.size();
    // Writes the signature, the declared size, the two reserved 16-bit fields as one zero word,
    // then the pixel offset, which by default lies just past the headers. Tests pass a declared
    // size larger than the data, such as 5000 or 1 << 30, so the stream read fails while the
    // pixels stay intact.
    return "BM" + U32(uint32_t(declaredSize < 0 ? size : declaredSize)) + U32(0) +
           U32(uint32_t(offBits < 0 ? 14 + headers.size() : offBits)) + headers + bits;
}

// Lays out a PNG chunk as a four-byte big-endian length of the data alone, then the type and data,
// then zlib's CRC-32 over type and data but not the length, also big-endian.
QByteArray PngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()));
    const QByteArray length = Bytes({int(data.size() >> 24) & 0xFF, int(data.size() >> 16) & 0xFF,
                                     int(data.size() >> 8) & 0xFF, int(data.size()) & 0xFF});
    const QByteArray check =
        Bytes({int(crc >> 24) & 0xFF, int(crc >> 16) & 0xFF, int(crc >> 8) & 0xFF, int(crc) & 0xFF});
    return length + body + check;
}

// Writes the most significant byte first, the PNG order, which is the opposite of U32.
QByteArray BigEndian32(uint32_t v) {
    return Bytes({int(v >> 24) & 0xFF, int(v >> 16) & 0xFF, int(v >> 8) & 0xFF, int(v) & 0xFF});
}

// An 8-bit RGB PNG of width x height grey pixels; the pixel data is zlib-compressed rows.
QByteArray PngFile(uint32_t width, uint32_t height, int colourType = 2, bool withData = true) {
    // The standard PNG signature, with its length given so that all eight bytes are taken.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Header data is width, height, bit depth 8, colour type (2 truecolour, 3 indexed), then
    // compression, filter and interlace methods all 0. These 13 bytes place the chunk's CRC at
    // bytes 29 to 32 of the file, the first of which crc.png alters.
    png += PngChunk("IHDR", BigEndian32(width) + BigEndian32(height) + Bytes({8, colourType, 0, 0, 0}));
    // Each row is filter byte 0, then width * 3 bytes of 0x80, three per pixel whatever the colour
    // type; e.g. 4 x 4 gives four rows of 13 bytes.
    QByteArray raw;
    // Without data, a few rows' worth: enough for the reader to reach the pixels.
    for (uint32_t y = 0; y < (withData ? height : 1); ++y)
        raw += '\0' + QByteArray(int(width) * 3, char(0x80));
    png += PngChunk("IDAT", qCompress(raw).mid(4)); // qCompress prefixes the size to the zlib stream
    // An empty IEND chunk closes the file.
    return png + PngChunk("IEND", QByteArray());
}

// A GIF written by giflib: a palette, an optional transparent index, an image placed on a screen.
struct TGifSpec {
    // The screen sizes are the GIF's logical screen; Left, Top, Width and Height place the one
    // image on it, and the decoded picture has the screen's size.
    int ScreenWidth = 0, ScreenHeight = 0;
    int Left = 0, Top = 0, Width = 0, Height = 0;
    // The global colour table; Pixels hold indexes into it.
    std::vector<QRgb> Palette;
    // A value of -1 writes no graphics control extension, so no index is transparent.
    int Transparent = -1;
    // Pixels stay top to bottom either way; GifFile reorders the rows as it writes them.
    bool Interlace = false;
    std::vector<uint8_t> Pixels; // rows top to bottom
};

// giflib's output callback: UserData is the QByteArray given to EGifOpen, and returning length
// reports that every byte was written.
int AppendGif(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

// Makes the giflib calls in file order: screen descriptor, optional extension, image descriptor,
// rows, then close.
QByteArray GifFile(const TGifSpec& spec) {
    QByteArray out;
    int error = 0;
    // &out becomes the handle's UserData, so every write lands in out.
    GifFileType* gif = EGifOpen(&out, AppendGif, &error);
    std::vector<GifColorType> colours;
    for (QRgb c : spec.Palette)
        colours.push_back({GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))});
    // The global table goes with the screen descriptor and is freed only after the file is closed.
    ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
    // true selects the GIF89 signature, the version the graphics control extension belongs to.
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0.
    EGifPutScreenDesc(gif, spec.ScreenWidth, spec.ScreenHeight, 8, 0, map);
    if (spec.Transparent >= 0) {
        // In this graphics control block, flags 1 sets the transparent-colour flag, the two zero
        // bytes are the delay, and the last byte is the transparent index.
        const GifByteType control[4] = {1, 0, 0, GifByteType(spec.Transparent)};
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    // There is no local map, so the image uses the global palette.
    EGifPutImageDesc(gif, spec.Left, spec.Top, spec.Width, spec.Height, spec.Interlace, nullptr);
    std::vector<int> order;
    if (spec.Interlace) {
        // GIF's four interlace passes take every eighth row from 0, every eighth from 4, every
        // fourth from 2, then every second from 1; a height of 10 writes rows 0, 8, 4, 2, 6, 1, 3,
        // 5, 7, 9.
        for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
            for (int y = start; y < spec.Height; y += step)
                order.push_back(y);
    } else {
        for (int y = 0; y < spec.Height; ++y)
            order.push_back(y);
    }
    // Row y starts at y * Width in Pixels, so Pixels needs Width * Height entries.
    for (int y : order)
        EGifPutLine(gif, const_cast<GifPixelType*>(spec.Pixels.data()) + y * spec.Width, spec.Width);
    // Closing writes the trailer, so out is complete only after this call.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

// One icon file holding the given images, each as its directory entry's size and bit count.
struct TIconSpec {
    // Width and Height go into one-byte directory fields, so 256 and above wrap. Data is the
    // image's own bytes: either a bitmap info header with doubled height followed by colour and
    // mask rows, or a whole PNG.
    int Width, Height, BitCount;
    QByteArray Data;
};

// The directory holds reserved 0, type 1 and the image count. Each image then gets a 16-byte entry
// of width, height, colour count 0, reserved 0, one plane, bit count, data size and offset, and
// the image data follows in the same order.
QByteArray IcoFile(const std::vector<TIconSpec>& images) {
    QByteArray dir = U16(0) + U16(1) + U16(uint32_t(images.size()));
    QByteArray data;
    // The first image starts after the 6-byte header and all entries, so two images put it at 6 +
    // 32 = 38.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const TIconSpec& i : images) {
        dir += Bytes({i.Width & 0xFF, i.Height & 0xFF, 0, 0}) + U16(1) + U16(i.BitCount) +
               U32(uint32_t(i.Data.size())) + U32(offset);
        offset += uint32_t(i.Data.size());
        data += i.Data;
    }
    return dir + data;
}

// Encodes into memory with Qt's writer for the named format; a quality of -1 leaves the writer's
// default.
QByteArray QtEncoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

class PictureTest : public ::testing::Test {
protected:
    // Overwrites any file of that name, which the stamp-cache and damaged-file tests rely on when
    // they rewrite one name.
    QString Write(const QString& name, const QByteArray& data) {
        const QString path = Dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        return path;
    }

    // The picture as loaded through the registry, as straight ARGB pixels.
    QImage Load(const QString& name, const QByteArray& data, bool transparent = false) {
        TPicture picture;
        picture.LoadFromFile(Write(name, data));
        EXPECT_NE(picture.Graphic(), nullptr);
        picture.Graphic()->SetTransparent(transparent);
        return picture.Graphic()->ToImage();
    }

    // Each test gets its own temporary directory, removed with the fixture.
    QTemporaryDir Dir;
};

// Rows run top to bottom. The size checks come first so the loop never indexes past rows; an
// ASSERT failure here returns only from this helper.
void ExpectPixels(const QImage& image, const std::vector<std::vector<QRgb>>& rows) {
    ASSERT_EQ(image.height(), int(rows.size()));
    for (int y = 0; y < image.height(); ++y) {
        ASSERT_EQ(image.width(), int(rows[y].size()));
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(image.pixel(x, y), rows[y][x]) << "at " << x << "," << y;
    }
}

// Colours are written as 0xAARRGGBB and all are opaque except kClear, the fully transparent zero
// pixel that cleared pixels compare equal to.
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF,
               kBlack = 0xFF000000, kClear = 0;

// A small image with a different colour at every pixel.
QImage Sample(int width, int height) {
    // Each channel depends on x or y, e.g. pixel (1, 2) is qRgb(50, 140, 170). qRgb keeps only
    // each channel's low byte, so larger samples wrap, e.g. y = 4 gives green 260 & 0xFF = 4.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40 * x + 10, 60 * y + 20, 200 - 30 * x));
    return image;
}

} // namespace

// Lookups ignore case ("PNG", "Jpg"), Description finds the bitmap entry from "BMP", and
// Extensions lists the built-in formats first in the order shown.
TEST_F(PictureTest, StandardFormatsAreRegisteredAndWindowsMetafilesAreNot) {
    for (const char* ext : {"bmp", "ico", "jpg", "jpeg", "gif", "png", "PNG", "Jpg"})
        EXPECT_TRUE(TPicture::IsRegistered(ext)) << ext;
    for (const char* ext : {"wmf", "emf", "tif", ""})
        EXPECT_FALSE(TPicture::IsRegistered(ext)) << ext;
    EXPECT_EQ(TPicture::Description("BMP"), "Bitmaps");
    EXPECT_EQ(TPicture::Extensions().mid(0, 6), QStringList({"bmp", "ico", "jpg", "jpeg", "gif", "png"}));
}

// The message keeps the extension as spelt in the file name, and a name without a dot gives
// nothing between the parentheses. The content is a bitmap signature, so only the extension can
// cause the refusal.
TEST_F(PictureTest, UnknownExtensionNamesItAsSpelt) {
    for (auto [name, message] : {std::pair{"chart.wmf", "Unknown picture file extension (.wmf)"},
                                 {"scan.Tif", "Unknown picture file extension (.Tif)"},
                                 {"noextension", "Unknown picture file extension (.)"}}) {
        TPicture picture;
        try {
            picture.LoadFromFile(Write(name, "BM"));
            ADD_FAILURE() << name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.message(), message);
        }
        // The stamp loader does not fall back for it either.
        EXPECT_THROW(LoadStampPicture(Dir.filePath(name)), EInvalidGraphic);
    }
}

// An upper-case name still reaches the png decoder. The result is converted to RGB32 because Load
// returns ARGB pixels and Sample is RGB32.
TEST_F(PictureTest, ExtensionIsMatchedIgnoringCase) {
    const QImage sample = Sample(3, 2);
    const QImage loaded = Load("PIC.PNG", QtEncoded(sample, "PNG"));
    EXPECT_EQ(loaded.convertToFormat(QImage::Format_RGB32), sample);
}

// The factory ignores the path and the file contents, so "anything" loads as a 2 x 2 sample; calls
// shows the factory ran exactly once for the one load.
TEST_F(PictureTest, RegisteredDecoderReplacesAndExtendsTheTable) {
    int calls = 0;
    TPicture::RegisterFileFormat("xyz", "Test pictures", [&](const QString&) {
        ++calls;
        return std::make_unique<TBitmapGraphic>(Sample(2, 2), false);
    });
    TPicture picture;
    // The upper-case extension still finds the lower-case registration.
    picture.LoadFromFile(Write("a.XYZ", "anything"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(picture.Graphic()->Width(), 2);
    EXPECT_EQ(TPicture::Description("xyz"), "Test pictures");
}

// The message quotes the path and ends with the system's text for a missing file.
TEST_F(PictureTest, MissingFileIsAnOpenError) {
    const QString path = Dir.filePath("gone.png");
    TPicture picture;
    try {
        picture.LoadFromFile(path);
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.message(), QString("Cannot open file \"%1\". No such file or directory").arg(path));
    }
    // The plain-bitmap reading cannot open it either, and says so.
    EXPECT_THROW(LoadStampPicture(path), EFOpenError);
}

// Each depth is hand-built. For 4 bits, 0x12, 0x50 gives indexes 1, 2, 5, high nibble first. For 1
// bit, 0xA5, 0x80 reads high bit first as 1, 0, 1, 0, 0, 1, 0, 1, 1, 0, where 1 is white. In
// 5-5-5, 0x7C00 is full red. The top-down case writes -2 over the height at byte 8, and the core
// header carries a full 256-entry table of three-byte entries: two colours and 254 zero ones.
TEST_F(PictureTest, BitmapsOfEveryDepthDecode) {
    // 24 bits as Qt writes them.
    const QImage sample = Sample(5, 3);
    // Qt writes this as 24-bit pixels, so the comparison is made after conversion to RGB32.
    EXPECT_EQ(Load("qt.bmp", QtEncoded(sample, "BMP")).convertToFormat(QImage::Format_RGB32), sample);

    // 8 bits with a colour table; the file's rows run bottom-up.
    ExpectPixels(Load("8.bmp", BmpFile(InfoHeader(3, 2, 8, 0, 4) + Palette({kRed, kGreen, kBlue, kWhite}),
                                       Rows({Bytes({0, 1, 2}), Bytes({3, 0, 1})}))),
                 {{kWhite, kRed, kGreen}, {kRed, kGreen, kBlue}});
    // 4 bits; index 5 lies past the table of 3 and draws black.
    ExpectPixels(Load("4.bmp", BmpFile(InfoHeader(3, 1, 4, 0, 3) + Palette({kRed, kGreen, kBlue}),
                                       Rows({Bytes({0x12, 0x50})}))),
                 {{kGreen, kBlue, kBlack}});
    // 1 bit.
    ExpectPixels(
        Load("1.bmp", BmpFile(InfoHeader(10, 1, 1) + Palette({kBlue, kWhite}), Rows({Bytes({0xA5, 0x80})}))),
        {{kWhite, kBlue, kWhite, kBlue, kBlue, kWhite, kBlue, kWhite, kWhite, kBlue}});
    // 16 bits, 5-6-5 through bit fields; 16 of 31 blue scales to 132.
    ExpectPixels(Load("16.bmp", BmpFile(InfoHeader(3, 1, 16, 3) + U32(0xF800) + U32(0x07E0) + U32(0x001F),
                                        Rows({U16(0xF800) + U16(0x07E0) + U16(0x0010)}))),
                 {{kRed, kGreen, qRgb(0, 0, 132)}});
    // 16 bits plain: 5-5-5.
    ExpectPixels(Load("555.bmp", BmpFile(InfoHeader(2, 1, 16), Rows({U16(0x7C00) + U16(0x001F)}))),
                 {{kRed, kBlue}});
    // 32 bits: the fourth byte is no alpha for a bitmap.
    ExpectPixels(Load("32.bmp", BmpFile(InfoHeader(2, 1, 32), Rows({Bytes({0, 0, 255, 0, 255, 0, 0, 7})}))),
                 {{kRed, kBlue}});
    // Top-down rows (negative height).
    ExpectPixels(Load("down.bmp", BmpFile(InfoHeader(1, 2, 24).replace(8, 4, U32(uint32_t(-2))),
                                          Rows({Bytes({0, 0, 255}), Bytes({255, 0, 0})}))),
                 {{kRed}, {kBlue}});
    // A core header with a three-byte colour table.
    ExpectPixels(Load("core.bmp", BmpFile(U32(12) + U16(2) + U16(1) + U16(1) + U16(8) +
                                              Palette({kRed, kBlue}, 3) + QByteArray(254 * 3, '\0'),
                                          Rows({Bytes({1, 0})}))),
                 {{kBlue, kRed}});
}

TEST_F(PictureTest, RunLengthBitmapsDecode) {
    // Index 0 is black, the colour that any pixel no run reaches keeps.
    const QByteArray palette = Palette({kBlack, kRed, kGreen, kBlue});
    // Bottom row: two of 1, then 2, 3, 2 as an absolute run (padded), end of line; top row: five of
    // 3; end of bitmap.
    const QByteArray rle8 = Bytes({2, 1, 0, 3, 2, 3, 2, 0, 0, 0, 5, 3, 0, 1});
    // The absolute run of three bytes is followed by one zero so that the next command starts on a
    // 16-bit boundary; rows are filled bottom first.
    ExpectPixels(Load("rle8.bmp", BmpFile(InfoHeader(5, 2, 8, 1, 4) + palette, rle8)),
                 {{kBlue, kBlue, kBlue, kBlue, kBlue}, {kRed, kRed, kGreen, kBlue, kGreen}});
    // In 4-bit mode the run 4, 0x12 alternates the two nibbles, high first, giving 1, 2, 1, 2
    // (red, green, red, green), and 0, 1 ends the bitmap.
    const QByteArray rle4 = Bytes({4, 0x12, 0, 1});
    ExpectPixels(Load("rle4.bmp", BmpFile(InfoHeader(4, 1, 4, 2, 4) + palette, rle4)),
                 {{kRed, kGreen, kRed, kGreen}});
    // A delta that jumps past the image ends it; what no run reached keeps colour 0.
    ExpectPixels(
        Load("delta.bmp", BmpFile(InfoHeader(3, 1, 8, 1, 4) + palette, Bytes({1, 3, 0, 2, 200, 200}))),
        {{kBlue, kBlack, kBlack}});
}

// The file's first row is the bottom one, red then blue; its second is the top, green then red.
// The bottom-left red is therefore the transparent colour.
TEST_F(PictureTest, BitmapTransparencyLeavesOutBottomLeftColour) {
    const QByteArray bmp =
        BmpFile(InfoHeader(2, 2, 24), Rows({Bytes({0, 0, 255, 255, 0, 0}), Bytes({0, 255, 0, 0, 0, 255})}));
    // Bottom-left is red: every red pixel goes, the others stay.
    ExpectPixels(Load("t.bmp", bmp, true), {{kGreen, kClear}, {kClear, kBlue}});
    // The same bytes without transparency keep every pixel, which shows the clearing comes only
    // from SetTransparent.
    ExpectPixels(Load("t.bmp", bmp, false), {{kGreen, kRed}, {kRed, kBlue}});
}

TEST_F(PictureTest, MonochromeBitmapLeavesOutWhiteWhateverItsCorner) {
    // Bottom-left is black, yet a 1-bit bitmap's transparent colour is white.
    const QByteArray bmp = BmpFile(InfoHeader(2, 1, 1) + Palette({kBlack, kWhite}), Rows({Bytes({0x40})}));
    TPicture picture;
    picture.LoadFromFile(Write("mono.bmp", bmp));
    // Monochrome and TransparentColor belong to TBitmapGraphic, hence the cast.
    auto* bitmap = dynamic_cast<TBitmapGraphic*>(picture.Graphic());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_TRUE(bitmap->Monochrome());
    EXPECT_EQ(bitmap->TransparentColor(), kWhite);
    // Load rewrites mono.bmp with the same bytes, and only the white pixel is cleared.
    ExpectPixels(Load("mono.bmp", bmp, true), {{kBlack, kClear}});
}

// Drawn at (-2, -1), target pixel (x, y) shows source (x + 2, y + 1), so (0, 0) shows (2, 1) and
// (1, 2) shows (3, 3). Target (2, 0) would need source column 4, past the 4-wide bitmap, so it
// stays white.
TEST_F(PictureTest, DrawClipsToTheCanvasAndItsClipRegion) {
    TBitmapGraphic bitmap(Sample(4, 4), false);
    QImage target(3, 3, QImage::Format_RGB32);
    target.fill(kWhite);
    Canvas canvas(target);
    bitmap.Draw(canvas, -2, -1);
    EXPECT_EQ(target.pixel(0, 0), Sample(4, 4).pixel(2, 1));
    EXPECT_EQ(target.pixel(1, 2), Sample(4, 4).pixel(3, 3));
    EXPECT_EQ(target.pixel(2, 0), kWhite);

    target.fill(kWhite);
    // A one-pixel clip at (1, 1) limits the draw to that pixel, which at offset (0, 0) shows
    // source (1, 1).
    canvas.ClipRegion = QRegion(1, 1, 1, 1);
    bitmap.Draw(canvas, 0, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(target.pixel(x, y), (x == 1 && y == 1) ? Sample(4, 4).pixel(1, 1) : kWhite)
                << x << "," << y;
}

// Half-transparent red, opaque blue and fully transparent green test both the pixels ToImage
// returns and the blend Draw makes over white.
TEST_F(PictureTest, PngKeepsItsAlphaAndIsBlendedWithIt) {
    QImage sample(3, 1, QImage::Format_ARGB32);
    sample.setPixel(0, 0, qRgba(255, 0, 0, 128));
    sample.setPixel(1, 0, qRgba(0, 0, 255, 255));
    sample.setPixel(2, 0, qRgba(0, 255, 0, 0));
    const QImage loaded = Load("alpha.png", QtEncoded(sample, "PNG"), /*transparent=*/false);
    EXPECT_EQ(loaded.pixel(0, 0), qRgba(255, 0, 0, 128));
    EXPECT_EQ(loaded.pixel(1, 0), qRgba(0, 0, 255, 255));
    EXPECT_EQ(qAlpha(loaded.pixel(2, 0)), 0);

    TPicture picture;
    // Reloads the alpha.png that Load has just written.
    picture.LoadFromFile(Dir.filePath("alpha.png"));
    QImage target(3, 1, QImage::Format_RGB32);
    target.fill(kWhite);
    Canvas canvas(target);
    picture.Graphic()->Draw(canvas, 0, 0);
    // Blending red at 128 of 255 over white keeps red at 255 and gives green and blue 255 * 127 /
    // 255 = 127; the fully transparent pixel leaves white.
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 127, 127));
    EXPECT_EQ(target.pixel(1, 0), kBlue);
    EXPECT_EQ(target.pixel(2, 0), kWhite);
}

// Grey expands to three equal channels, an indexed palette entry keeps its alpha, and 16-bit
// channels reduce to 8 bits, e.g. 0x8080 / 257 = 128.
TEST_F(PictureTest, PngOfOtherPixelFormatsDecode) {
    QImage grey(2, 1, QImage::Format_Grayscale8);
    grey.scanLine(0)[0] = 0x20;
    grey.scanLine(0)[1] = 0xE0;
    ExpectPixels(Load("grey.png", QtEncoded(grey, "PNG")),
                 {{qRgb(0x20, 0x20, 0x20), qRgb(0xE0, 0xE0, 0xE0)}});

    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(10, 20, 30, 255), qRgba(0, 0, 0, 0)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    const QImage fromPalette = Load("pal.png", QtEncoded(indexed, "PNG"));
    EXPECT_EQ(fromPalette.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(qAlpha(fromPalette.pixel(1, 0)), 0);

    QImage deep(1, 1, QImage::Format_RGBA64);
    deep.setPixelColor(0, 0, QColor::fromRgba64(0xFFFF, 0x8080, 0x0000, 0xFFFF));
    EXPECT_EQ(Load("deep.png", QtEncoded(deep, "PNG")).pixel(0, 0), qRgb(255, 128, 0));
}

// The decode must match Qt's own reader within 2 per channel everywhere, and the source colours
// within 12 inside each flat block; the jpg and jpeg names load the same bytes.
TEST_F(PictureTest, JpegDecodesAsQtsReaderDoes) {
    // Flat blocks as large as the encoder's colour blocks, so chroma subsampling blurs nothing.
    QImage sample(32, 32, QImage::Format_RGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            sample.setPixel(x, y,
                            x < 16 ? (y < 16 ? qRgb(200, 30, 30) : qRgb(30, 200, 30))
                                   : (y < 16 ? qRgb(30, 30, 200) : qRgb(220, 220, 40)));
    for (const char* name : {"photo.jpg", "photo.jpeg"}) {
        const QByteArray jpeg = QtEncoded(sample, "JPEG", 95);
        const QImage ours = Load(name, jpeg);
        // Qt's decoding of the same bytes, converted to RGB32 for a pixel-by-pixel comparison.
        const QImage qts = QImage::fromData(jpeg).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(ours.size(), QSize(32, 32));
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb a = ours.pixel(x, y), b = qts.pixel(x, y), s = sample.pixel(x, y);
                EXPECT_EQ(qAlpha(a), 255);
                EXPECT_NEAR(qRed(a), qRed(b), 2);
                EXPECT_NEAR(qGreen(a), qGreen(b), 2);
                EXPECT_NEAR(qBlue(a), qBlue(b), 2);
                // Away from the edges, which the decoder's chroma upsampling blends.
                if (x % 16 < 3 || x % 16 > 12 || y % 16 < 3 || y % 16 > 12) continue;
                EXPECT_NEAR(qRed(a), qRed(s), 12);
                EXPECT_NEAR(qGreen(a), qGreen(s), 12);
                EXPECT_NEAR(qBlue(a), qBlue(s), 12);
            }
    }
    // A greyscale JPEG must come back with equal red and blue, that is, as grey.
    QImage grey(8, 8, QImage::Format_Grayscale8);
    grey.fill(0x60);
    const QImage fromGrey = Load("grey.jpg", QtEncoded(grey, "JPEG", 95));
    EXPECT_NEAR(qRed(fromGrey.pixel(3, 3)), 0x60, 2);
    EXPECT_EQ(qRed(fromGrey.pixel(3, 3)), qBlue(fromGrey.pixel(3, 3)));
}

// A 3 x 2 image sits at (1, 1) on a 4 x 3 screen. Its first row 0, 1, 2 lands on screen row 1 from
// column 1 as red, transparent, blue, and its second row 3, 2, 0 on screen row 2 as white, blue,
// red.
TEST_F(PictureTest, GifShowsItsFirstImageWithTransparentIndexLeftOut) {
    TGifSpec spec;
    spec.ScreenWidth = 4;
    spec.ScreenHeight = 3;
    spec.Left = 1;
    spec.Top = 1;
    spec.Width = 3;
    spec.Height = 2;
    spec.Palette = {kRed, kGreen, kBlue, kWhite};
    spec.Transparent = 1;
    spec.Pixels = {0, 1, 2, 3, 2, 0};
    // The screen outside the image is transparent too.
    ExpectPixels(
        Load("anim.gif", GifFile(spec)),
        {{kClear, kClear, kClear, kClear}, {kClear, kRed, kClear, kBlue}, {kClear, kWhite, kBlue, kRed}});
}

// Row y holds index y, and palette entry i has red 10 * i, so each row's red value tells which row
// it was written as, despite the interlaced order.
TEST_F(PictureTest, InterlacedGifRowsLandInPlace) {
    TGifSpec spec;
    spec.ScreenWidth = spec.Width = 1;
    spec.ScreenHeight = spec.Height = 10;
    spec.Interlace = true;
    for (int i = 0; i < 16; ++i)
        spec.Palette.push_back(qRgb(i * 10, 0, 0));
    for (int y = 0; y < 10; ++y)
        spec.Pixels.push_back(uint8_t(y));
    const QImage loaded = Load("inter.gif", GifFile(spec));
    ASSERT_EQ(loaded.size(), QSize(1, 10));
    for (int y = 0; y < 10; ++y)
        EXPECT_EQ(loaded.pixel(0, y), qRgb(y * 10, 0, 0)) << y;
}

namespace {

// A 2 x 2 icon image of 24 bits with its AND mask: top row black (masked) and red, bottom row white
// (masked: inverts) and blue.
QByteArray MaskedIconImage() {
    // A height of 4 counts colour and mask rows, twice the icon's 2.
    const QByteArray header = InfoHeader(2, 4, 24);
    // Colour rows run bottom first, with each pixel stored blue, green, red.
    const QByteArray colour = Rows({Bytes({255, 255, 255, 255, 0, 0}), Bytes({0, 0, 0, 0, 0, 255})});
    // One mask bit per pixel, high bit first, each row padded to 4 bytes; 0x80 sets the left pixel
    // in both rows.
    const QByteArray mask = Rows({Bytes({0x80}), Bytes({0x80})});
    return header + colour + mask;
}

// Builds a square 32-bit image with every pixel green at alpha 200, stored blue, green, red,
// alpha, and the header height doubled for the mask. The zero mask has side rows of whole 32-bit
// words, e.g. 32 rows of 4 bytes for side 32 and 48 rows of 8 for side 48.
QByteArray AlphaIconImage(int side) {
    QByteArray pixels;
    for (int i = 0; i < side * side; ++i)
        pixels += Bytes({0, 255, 0, 200});
    return InfoHeader(side, side * 2, 32) + pixels + QByteArray(side * 4 * ((side + 31) / 32), '\0');
}

} // namespace

// The cast checks that an .ico loads as TIconGraphic. Drawing uses the mask: a set bit over black
// leaves the screen, and a set bit over white inverts it.
TEST_F(PictureTest, IconDrawsThroughItsMask) {
    TPicture picture;
    picture.LoadFromFile(Write("masked.ico", IcoFile({{2, 2, 24, MaskedIconImage()}})));
    ASSERT_NE(dynamic_cast<TIconGraphic*>(picture.Graphic()), nullptr);
    QImage target(2, 2, QImage::Format_RGB32);
    target.fill(qRgb(0x10, 0x80, 0xF0));
    Canvas canvas(target);
    picture.Graphic()->Draw(canvas, 0, 0);
    EXPECT_EQ(target.pixel(0, 0), qRgb(0x10, 0x80, 0xF0)); // screen shows through
    EXPECT_EQ(target.pixel(1, 0), kRed);
    EXPECT_EQ(target.pixel(0, 1), qRgb(0xEF, 0x7F, 0x0F)); // screen inverted
    EXPECT_EQ(target.pixel(1, 1), kBlue);
    // ToImage clears both masked pixels, the inverting one too.
    ExpectPixels(picture.Graphic()->ToImage(), {{kClear, kRed}, {kClear, kBlue}});
}

TEST_F(PictureTest, IconTakesTheImageNearestThirtyTwoPixels) {
    // The 48-pixel image is larger and the 2-pixel one is also offered, yet the 32-pixel image is
    // taken, alpha 200 included.
    const QImage loaded = Load("multi.ico", IcoFile({{2, 2, 24, MaskedIconImage()},
                                                     {32, 32, 32, AlphaIconImage(32)},
                                                     {48, 48, 32, AlphaIconImage(48)}}));
    ASSERT_EQ(loaded.size(), QSize(32, 32));
    EXPECT_EQ(loaded.pixel(5, 5), qRgba(0, 255, 0, 200));
    // An image stored as PNG inside the icon.
    QImage sample(3, 3, QImage::Format_ARGB32);
    sample.fill(qRgba(1, 2, 3, 100));
    // A directory entry whose data is a PNG file decodes as PNG and keeps its alpha.
    EXPECT_EQ(Load("png.ico", IcoFile({{3, 3, 32, QtEncoded(sample, "PNG")}})).pixel(1, 1),
              qRgba(1, 2, 3, 100));
}

TEST_F(PictureTest, StampFallsBackToPlainBitmapOnStreamErrors) {
    const QByteArray headers = InfoHeader(2, 2, 24);
    // A 2 x 2, 24-bit image whose file rows run bottom first: red then blue, then green then
    // white.
    const QByteArray bits = Rows({Bytes({0, 0, 255, 255, 0, 0}), Bytes({0, 255, 0, 255, 255, 255})});
    // The file header claims more bytes than the file has: the registry's reader fails with a
    // stream error, the plain-bitmap reading draws it.
    const QString path = Write("long.bmp", BmpFile(headers, bits, 5000));
    TPicture picture;
    // The declared 5000 exceeds the 14 + 40 + 16 = 70 bytes actually written.
    EXPECT_THROW(picture.LoadFromFile(path), EReadError);
    const std::unique_ptr<TGraphic> stamp = LoadStampPicture(path);
    ExpectPixels(stamp->ToImage(), {{kGreen, kWhite}, {kRed, kBlue}});

    // The size is that of the decoded bitmap: a top-down one has a negative height field.
    const QString down =
        Write("down.bmp", BmpFile(InfoHeader(2, -3, 24),
                                  Rows({Bytes({0, 0, 255, 0, 0, 255}), Bytes({0, 255, 0, 0, 255, 0}),
                                        Bytes({255, 0, 0, 255, 0, 0})}),
                                  9999));
    // Height -3 keeps the file's row order, so the first row, red, is on top; the declared 9999
    // again forces the fallback.
    ExpectPixels(LoadStampPicture(down)->ToImage(), {{kRed, kRed}, {kGreen, kGreen}, {kBlue, kBlue}});
    // A core header holds 16-bit sizes where an info header has its height.
    QByteArray coreBits;
    // Four rows of four red pixels, 12 bytes each and already a multiple of 4.
    for (int i = 0; i < 4; ++i)
        coreBits += Rows({Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255})});
    // Core header: size 12, 16-bit width and height of 4, one plane, 24 bits, and no colour table.
    const QString core =
        Write("core.bmp", BmpFile(U32(12) + U16(4) + U16(4) + U16(1) + U16(24), coreBits, 9999));
    const std::unique_ptr<TGraphic> fromCore = LoadStampPicture(core);
    // A 4 x 4 result shows the core header's 16-bit sizes were read, not info-header fields at
    // those offsets.
    EXPECT_EQ(QSize(fromCore->Width(), fromCore->Height()), QSize(4, 4));
    EXPECT_EQ(fromCore->ToImage().pixel(3, 3), kRed);
}

// Every case makes the registry load throw a stream error and the fallback refuse with "Invalid
// image file". Among the big bitmaps, 64 x 64 at 24 bits needs 12288 bytes of pixels where 100 are
// given.
TEST_F(PictureTest, FallbackRejectsWhatIsNoBitmap) {
    struct Case {
        const char* Name;
        QByteArray Data;
    } cases[] = {
        {"short.png", QByteArray("\x89PNG\r\n", 6)},
        {"empty.jpg", QByteArray()},
        {"cut.gif", QByteArray("GIF89a\x02", 7)},
        {"tiny.bmp", QByteArray("BM")},
        // "BM" but fewer than 40 bytes after the file header.
        {"short.bmp", BmpFile(U32(12) + U16(1) + U16(1) + U16(1) + U16(24), Rows({Bytes({1, 2, 3})}), 500)},
        // Sizes no bitmap may have, behind a file size that sends the load to the fallback.
        {"huge.bmp", BmpFile(InfoHeader(100000, 100000, 24), QByteArray(16, '\0'), 1 << 30)},
        {"wide.bmp", BmpFile(InfoHeader(-4, 4, 24), QByteArray(64, '\0'), 1 << 30)},
        {"many.bmp", BmpFile(InfoHeader(9000, 9000, 1), QByteArray(16, '\0'), 1 << 30)},
        {"cut.bmp", BmpFile(InfoHeader(64, 64, 24), QByteArray(100, '\0'), 1 << 30)},
    };
    for (const Case& c : cases) {
        const QString path = Write(c.Name, c.Data);
        TPicture picture;
        // EStreamError also catches its subtypes, EReadError among them.
        EXPECT_THROW(picture.LoadFromFile(path), EStreamError) << c.Name;
        try {
            LoadStampPicture(path);
            ADD_FAILURE() << c.Name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.message(), "Invalid image file") << c.Name;
        }
    }
}

// Each case either fails reading (StreamError, which must be an EReadError) or is refused by the
// decoder with a non-empty EInvalidGraphic message. Either way LoadStampPicture must refuse it
// with EInvalidGraphic, and nothing may load.
TEST_F(PictureTest, HostileFilesGiveCleanErrors) {
    const QByteArray goodPng = PngFile(4, 4);
    const QByteArray goodJpeg = QtEncoded(Sample(32, 32), "JPEG", 90);
    // Offset of the baseline frame marker. jpegWithSize overwrites bytes sof + 5 to sof + 8, which
    // follow the marker, the 16-bit segment length and the precision byte: height, then width,
    // both big-endian.
    const qsizetype sof = goodJpeg.indexOf("\xFF\xC0");
    auto jpegWithSize = [&](int width, int height) {
        QByteArray j = goodJpeg;
        j.replace(sof + 5, 4, Bytes({height >> 8, height & 0xFF, width >> 8, width & 0xFF}));
        return j;
    };
    TGifSpec gif;
    gif.ScreenWidth = gif.Width = 16;
    gif.ScreenHeight = gif.Height = 16;
    gif.Palette = {kRed, kGreen, kBlue, kWhite};
    // 256 pixels for the 16 x 16 image; the index pattern varies so the LZW data is not one long
    // run.
    gif.Pixels.assign(256, 0);
    for (int i = 0; i < 256; ++i)
        gif.Pixels[i] = uint8_t((i * 7 + i / 5) % 4);
    const QByteArray goodGif = GifFile(gif);
    // A GIF89a header: 2 x 2 screen, flags 0 so no global table, then background 0 and aspect 0.
    // The cases append an image separator or the trailer.
    const QByteArray gifHeader = QByteArray("GIF89a") + U16(2) + U16(2) + Bytes({0, 0, 0});

    // In the GIF cases, 0x80 in the image flags announces a local table of two colours, the six
    // zero bytes; 2, 0 is the LZW minimum code size followed by an empty block. crc.png alters the
    // first byte of the header chunk's CRC, holes.bmp gives bit masks with gaps, and table.bmp
    // points the pixels past a 1024-byte table the file lacks.
    struct Case {
        const char* Name;
        QByteArray Data;
        // True for data that ends before the decoder has what it needs, which must surface as an
        // EReadError.
        bool StreamError; // else the decoder rejects the data
    } cases[] = {
        // Bitmaps.
        {"empty.bmp", QByteArray(), true},
        {"header.bmp", QByteArray("BM\x10\0\0\0", 6), true},
        {"sign.bmp", "XY" + BmpFile(InfoHeader(1, 1, 24), Rows({Bytes({1, 2, 3})})).mid(2), false},
        {"negwidth.bmp", BmpFile(InfoHeader(-5, 1, 24), QByteArray(32, '\0')), false},
        {"zerowidth.bmp", BmpFile(InfoHeader(0, 1, 24), QByteArray(32, '\0')), false},
        {"minheight.bmp", BmpFile(InfoHeader(1, INT32_MIN, 24), QByteArray(32, '\0')), false},
        {"side.bmp", BmpFile(InfoHeader(40000, 1, 24), QByteArray(32, '\0')), false},
        {"total.bmp", BmpFile(InfoHeader(8192, 8193, 1), QByteArray(32, '\0')), false},
        {"max.bmp", BmpFile(InfoHeader(INT32_MAX, INT32_MAX, 32), QByteArray(32, '\0')), false},
        {"hsize0.bmp", BmpFile(U32(0) + QByteArray(36, '\0'), QByteArray(32, '\0')), false},
        {"hsize.bmp", BmpFile(U32(1000) + QByteArray(36, '\0'), QByteArray(32, '\0')), false},
        {"bits.bmp", BmpFile(InfoHeader(1, 1, 7), QByteArray(32, '\0')), false},
        {"jpegbmp.bmp", BmpFile(InfoHeader(1, 1, 24, 4), QByteArray(32, '\0')), false},
        {"rle24.bmp", BmpFile(InfoHeader(1, 1, 24, 1), QByteArray(32, '\0')), false},
        {"rledown.bmp", BmpFile(InfoHeader(1, -1, 8, 1), QByteArray(32, '\0')), false},
        {"colours.bmp", BmpFile(InfoHeader(1, 1, 8, 0, 0xFFFFFFFF), QByteArray(32, '\0')), false},
        {"table.bmp", BmpFile(InfoHeader(1, 1, 8), QByteArray(20, '\0'), -1, 14 + 40 + 1024), true},
        {"pixels.bmp", BmpFile(InfoHeader(100, 100, 24), QByteArray(10, '\0')), true},
        {"cuthead.bmp", BmpFile(InfoHeader(1, 1, 24).left(20), QByteArray()), true},
        {"masks.bmp", BmpFile(InfoHeader(1, 1, 16, 3), QByteArray()), true},
        {"holes.bmp",
         BmpFile(InfoHeader(1, 1, 16, 3) + U32(0xF00F) + U32(0x0F00) + U32(0xF0), QByteArray(4, '\0')),
         false},
        {"core32.bmp", BmpFile(U32(12) + U16(1) + U16(1) + U16(1) + U16(32), QByteArray(4, '\0')), false},
        {"rlecut.bmp", BmpFile(InfoHeader(4, 4, 8, 1, 2) + Palette({kRed, kBlue}), Bytes({4, 1, 0, 0, 4})),
         true},
        {"rleabs.bmp", BmpFile(InfoHeader(4, 4, 8, 1, 2) + Palette({kRed, kBlue}), Bytes({0, 200, 1, 1})),
         true},
        // Icons.
        {"short.ico", QByteArray("\0\0\1\0", 4), true},
        {"reserved.ico", U16(1) + U16(1) + U16(1), false},
        {"cursor.ico", U16(0) + U16(2) + U16(1) + QByteArray(16, '\0'), false},
        {"none.ico", U16(0) + U16(1) + U16(0), false},
        {"dir.ico", U16(0) + U16(1) + U16(100) + QByteArray(16, '\0'), true},
        {"offset.ico",
         U16(0) + U16(1) + U16(1) + Bytes({2, 2, 0, 0}) + U16(1) + U16(24) + U32(40) + U32(0x7FFFFFF0), true},
        {"length.ico",
         U16(0) + U16(1) + U16(1) + Bytes({2, 2, 0, 0}) + U16(1) + U16(24) + U32(0xFFFFFFFF) + U32(22), true},
        {"big.ico", IcoFile({{0, 0, 32, InfoHeader(100000, 200000, 32)}}), false},
        {"down.ico", IcoFile({{2, 2, 24, InfoHeader(2, -4, 24) + QByteArray(40, '\0')}}), false},
        {"nomask.ico", IcoFile({{2, 2, 24, InfoHeader(2, 4, 24) + QByteArray(16, '\0')}}), true},
        {"cutpng.ico", IcoFile({{4, 4, 32, goodPng.left(30)}}), true},
        // GIF.
        {"sig.gif", QByteArray("GIF89a"), true},
        {"not.gif", QByteArray("JFIF89a and more bytes here"), false},
        {"noimage.gif", gifHeader + ";", false},
        {"nomap.gif", gifHeader + "," + U16(0) + U16(0) + U16(2) + U16(2) + Bytes({0, 2, 2, 0x4C, 0x01, 0}),
         false},
        {"huge.gif",
         gifHeader + "," + U16(0) + U16(0) + U16(65535) + U16(65535) + Bytes({0x80}) + QByteArray(6, '\0') +
             Bytes({2, 0}),
         false},
        {"empty.gif",
         gifHeader + "," + U16(0) + U16(0) + U16(0) + U16(0) + Bytes({0x80}) + QByteArray(6, '\0') +
             Bytes({2, 0}),
         false},
        {"cut.gif", goodGif.left(goodGif.size() - 12), true},
        // PNG.
        {"sig.png", goodPng.left(8), true},
        {"zero.png", PngFile(0, 4), false},
        {"wide.png", PngFile(40000, 1, 2, false), false},
        {"area.png", PngFile(20000, 20000, 2, false), false},
        {"crc.png", QByteArray(goodPng).replace(29, 1, "\x55"), false},
        {"cut.png", goodPng.left(goodPng.size() - 20), true},
        {"zlib.png",
         goodPng.left(41) + PngChunk("IDAT", "garbage, no zlib stream") + PngChunk("IEND", QByteArray()),
         false},
        {"noplte.png", PngFile(2, 2, 3), false},
        // JPEG.
        {"soi.jpg", QByteArray("\xFF\xD8", 2), true},
        {"not.jpg", QByteArray("hello, world"), false},
        {"size.jpg", jpegWithSize(65000, 65000), false},
        {"zero.jpg", jpegWithSize(32, 0), false},
        {"half.jpg", goodJpeg.left(goodJpeg.size() / 2), true},
    };
    // Each case is written under its own name, so no case reads another's file.
    for (const Case& c : cases) {
        const QString path = Write(c.Name, c.Data);
        TPicture picture;
        try {
            picture.LoadFromFile(path);
            ADD_FAILURE() << c.Name << " loaded";
        } catch (const EStreamError& e) {
            EXPECT_TRUE(c.StreamError) << c.Name << ": " << e.message().toStdString();
            // Every stream error here must be the read kind, whatever the format.
            EXPECT_TRUE(dynamic_cast<const EReadError*>(&e)) << c.Name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_FALSE(c.StreamError) << c.Name << ": " << e.message().toStdString();
            // A refusal must carry a message.
            EXPECT_FALSE(e.message().isEmpty());
        }
        // The stamp loader must refuse every case too, including stream errors that its bitmap
        // fallback cannot rescue.
        EXPECT_THROW(LoadStampPicture(path), EInvalidGraphic) << c.Name;
    }
}

TEST_F(PictureTest, DamagedFilesLoadOrFailWithOurErrors) {
    // Valid files of every format, then each with a few bytes changed or its end cut off: every load
    // must either succeed or throw one of our errors, and never crash or hang.
    TGifSpec gif;
    // A 9 x 7 interlaced GIF with a transparent index, so the damage can hit the control extension
    // and the pass order.
    gif.ScreenWidth = gif.Width = 9;
    gif.ScreenHeight = gif.Height = 7;
    gif.Palette = {kRed, kGreen, kBlue, kWhite};
    gif.Transparent = 2;
    gif.Interlace = true;
    for (int i = 0; i < 63; ++i)
        gif.Pixels.push_back(uint8_t(i % 4));
    // An ARGB PNG with one nearly transparent pixel, so that this seed carries alpha.
    QImage alpha = Sample(6, 5).convertToFormat(QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(1, 2, 3, 4));
    // Three bitmap seeds (indexed, RLE8, 16-bit bit fields) share one name, and Write overwrites
    // it each round.
    const std::pair<const char*, QByteArray> seeds[] = {
        {"seed.bmp", BmpFile(InfoHeader(3, 2, 8, 0, 4) + Palette({kRed, kGreen, kBlue, kWhite}),
                             Rows({Bytes({0, 1, 2}), Bytes({3, 0, 1})}))},
        {"seed.bmp", BmpFile(InfoHeader(5, 2, 8, 1, 4) + Palette({kBlack, kRed, kGreen, kBlue}),
                             Bytes({2, 1, 0, 3, 2, 3, 2, 0, 0, 0, 5, 3, 0, 1}))},
        {"seed.bmp", BmpFile(InfoHeader(3, 1, 16, 3) + U32(0xF800) + U32(0x07E0) + U32(0x001F),
                             Rows({QByteArray(6, 'x')}))},
        {"seed.ico", IcoFile({{2, 2, 24, MaskedIconImage()}, {4, 4, 32, AlphaIconImage(4)}})},
        {"seed.gif", GifFile(gif)},
        {"seed.png", QtEncoded(alpha, "PNG")},
        {"seed.jpg", QtEncoded(Sample(20, 12), "JPEG", 75)},
    };
    // A fixed seed makes every run damage the same bytes, so a failure repeats.
    std::mt19937 random(20260101);
    int loaded = 0, failed = 0;
    for (const auto& [name, seed] : seeds) {
        for (int round = 0; round < 150; ++round) {
            QByteArray data = seed;
            // One to four changes, each a random byte at a random position; positions may
            // coincide.
            const int changes = 1 + int(random() % 4);
            for (int i = 0; i < changes; ++i)
                data[int(random() % data.size())] = char(random());
            // Every fifth round also cuts the file to a random length below its size, possibly to
            // nothing.
            if (round % 5 == 0) data.truncate(int(random() % data.size()));
            const QString path = Write(name, data);
            try {
                const std::unique_ptr<TGraphic> g = LoadStampPicture(path);
                // Drawing at (-1, -1) into an 8 x 8 target with transparency on runs the clipping
                // and transparency paths over damaged pixels as well.
                QImage target(8, 8, QImage::Format_RGB32);
                Canvas canvas(target);
                g->SetTransparent(true);
                g->Draw(canvas, -1, -1);
                ++loaded;
            } catch (const Exception&) {
                ++failed;
            }
        }
    }
    // Both outcomes occur: the damage is neither always fatal nor always harmless.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(failed, 0);
}

namespace {

// A JPEG's frame header with another size: the entropy-coded data stays that of the small picture.
QByteArray WithJpegSize(QByteArray jpeg, int width, int height) {
    // Uses the same offsets as jpegWithSize; char() keeps the low byte, so 8192 is written 0x20,
    // 0x00.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[sof + 5] = char(height >> 8);
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

// The file with its first scan (header and entropy-coded data) repeated before the end marker.
QByteArray WithFirstScanRepeated(const QByteArray& jpeg, int copies) {
    // The start-of-scan marker; the segment length after it counts its own two bytes but not the
    // marker, so the header ends at sos + 2 + length.
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    qsizetype end = sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
    // The data runs to the next marker: 0xFF followed by neither a stuffed zero nor a restart number.
    while (!(uchar(jpeg[end]) == 0xFF && jpeg[end + 1] != 0 && (uchar(jpeg[end + 1]) & 0xF8) != 0xD0))
        ++end;
    // Masking with 0xF8 maps the restart markers 0xD0 to 0xD7 onto 0xD0, so the search stops only
    // at a real marker, and the copied scan runs from its own marker to there.
    const QByteArray scan = jpeg.mid(sos, end - sos);
    // The copies go before the last two bytes, the end-of-image marker, so the file still ends
    // properly; with 300 copies the first scan appears 301 times.
    return jpeg.left(jpeg.size() - 2) + scan.repeated(copies) + jpeg.right(2);
}

} // namespace

// A header of a few bytes can claim any size. Beyond the stamp limit the picture is refused as too
// large; within it, a file whose data cannot hold the picture fails before the picture is allocated,
// and as a stamp each gives the image error.
TEST_F(PictureTest, TinyFilesNeverCostTheSizeTheirHeaderClaims) {
    // 4000 x 4000 is 16,000,000 pixels.
    constexpr int kSide = 4000; // 64 MiB of pixels, within the limit
    // Places the limit between 16,000,000 and 8192 squared, 67,108,864 pixels, so the kSide cases
    // test the data check and the 8192 ones the size refusal.
    static_assert(qint64(kSide) * kSide <= kMaxPicturePixels && qint64(8192) * 8192 > kMaxPicturePixels);
    TGifSpec tinyFrame;
    // An 8192-square screen around a 1 x 1 frame: the screen size alone must be refused as too
    // large.
    tinyFrame.ScreenWidth = tinyFrame.ScreenHeight = 8192;
    tinyFrame.Width = tinyFrame.Height = 1;
    tinyFrame.Palette = {kRed, kBlue};
    tinyFrame.Pixels = {0};
    TGifSpec large;
    large.ScreenWidth = large.ScreenHeight = large.Width = large.Height = kSide;
    large.Palette = {kRed, kBlue};
    // 16,000,000 indexes, all 1; only the first 60 bytes of this file are kept.
    large.Pixels.assign(size_t(kSide) * kSide, 1);
    // An 8 x 8 JPEG whose frame header WithJpegSize rewrites, so its scan data covers far less
    // than the claimed picture.
    const QByteArray smallJpeg = EncodeJpeg(Sample(8, 8), 80);

    // rows.png is not cut, but its IDAT holds one row of the 4000 claimed, so it must fail as data
    // ending early. big.bmp's data is only the RLE end-of-bitmap code; cut.bmp has a run of four,
    // then an end of line where the data stops.
    struct Case {
        const char* Name;
        QByteArray Data;
        bool TooLarge; // else the data ends before the picture
    } cases[] = {
        {"screen.gif", GifFile(tinyFrame), true},
        {"cut.gif", GifFile(large).left(60), false},
        {"big.png", PngFile(8192, 8192, 2, false), true},
        {"cut.png", PngFile(kSide, kSide, 2, false).left(80), false},
        {"rows.png", PngFile(kSide, kSide, 2, false), false},
        {"big.jpg", WithJpegSize(smallJpeg, 8192, 8192), true},
        {"cut.jpg", WithJpegSize(smallJpeg, kSide, kSide), false},
        {"big.bmp", BmpFile(InfoHeader(8192, 8192, 8, 1, 2) + Palette({kRed, kBlue}), Bytes({0, 1})), true},
        {"cut.bmp", BmpFile(InfoHeader(kSide, kSide, 8, 1, 2) + Palette({kRed, kBlue}), Bytes({4, 1, 0, 0})),
         false},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to every failure inside the loop body.
        SCOPED_TRACE(c.Name);
        const QString path = Write(c.Name, c.Data);
        // Measures peak memory from here on. 16 MiB is well below what a kSide picture at four
        // bytes per pixel takes, so allocating the claimed picture before checking the data would
        // fail this check.
        const TPeakMemoryGrowth growth;
        TPicture picture;
        try {
            picture.LoadFromFile(path);
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_TRUE(c.TooLarge) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("too large")) << e.message().toStdString();
        } catch (const EReadError&) {
            EXPECT_FALSE(c.TooLarge);
        }
        // The stamp loader must refuse each case too; its message is not checked.
        try {
            LoadStampPicture(path);
            ADD_FAILURE() << "stamp loaded";
        } catch (const EInvalidGraphic&) {
        }
        EXPECT_LT(growth.MiB(), 16) << "a file of " << c.Data.size() << " bytes";
    }
}

// Each scan of a progressive JPEG is a pass over every pixel: a file that repeats scans is refused
// once scans times pixels passes what a real file needs, while real progressive files decode.
TEST_F(PictureTest, ProgressiveJpegWorkIsBoundedByScansTimesPixels) {
    // A 2048-square progressive file from the support code must decode at full size; pixel (320,
    // 0) must have the grey level that file gives it.
    const QByteArray real = ProgressiveJpeg(2048);
    const QImage decoded = Load("real.jpg", real);
    EXPECT_EQ(decoded.size(), QSize(2048, 2048));
    EXPECT_EQ(qGray(decoded.pixel(320, 0)), 20);

    // 300 extra copies of the first scan give far more scans than a real progressive file has,
    // with the pixel count unchanged.
    const QByteArray repeated = WithFirstScanRepeated(real, 300);
    const TPeakMemoryGrowth growth;
    try {
        Load("repeated.jpg", repeated);
        ADD_FAILURE() << "decoded";
    } catch (const EInvalidGraphic& e) {
        // The refusal must name the scan count.
        EXPECT_TRUE(e.message().contains("too many scans")) << e.message().toStdString();
    }
    // The refusal comes within 64 MiB of growth, so the repeated scans cost no more than that.
    EXPECT_LT(growth.MiB(), 64);
}

// A stamp is decoded once while its file stays the same; a changed file shows its new picture.
TEST_F(PictureTest, StampPicturesAreKeptWhileTheirFileStaysTheSame) {
    // Empties the cache first, so entries left by earlier tests cannot answer for this path.
    ClearStampPictureCache();
    // A 4 x 4 BMP of the sample; copying and scaling to the same size leave its pixels unchanged.
    const QString path = Write("stamp.bmp", QtEncoded(Sample(4, 4).copy().scaled(4, 4), "BMP"));
    // The file's times before any rewrite, restored later.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    // Shared pointers compare by object, so equal results mean the same decoded graphic was
    // returned.
    const std::shared_ptr<const TGraphic> first = CachedStampPicture(path, false);
    EXPECT_EQ(CachedStampPicture(path, false), first) << "read once";

    // The same size and modification time: taken as the same file.
    QImage other(4, 4, QImage::Format_RGB32);
    other.fill(kRed);
    // A red 4 x 4 BMP in the same format has the same size as the first file.
    Write("stamp.bmp", QtEncoded(other, "BMP"));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // Restoring both times makes size and modification time match the first read, so the cache
    // keeps returning the sample, not red.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    EXPECT_EQ(CachedStampPicture(path, false), first);

    // One second later is a different modification time, so the next call decodes the red file.
    const struct timespec later[2] = {before.st_atim, {before.st_mtim.tv_sec + 1, before.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), later, 0), 0);
    const std::shared_ptr<const TGraphic> changed = CachedStampPicture(path, false);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->ToImage().pixel(0, 0), kRed);
    // The transparent form is a separate entry from the opaque one.
    EXPECT_NE(CachedStampPicture(path, true), changed) << "the transparency is part of the picture";

    ASSERT_TRUE(QFile::remove(path));
    // Once the file is gone, the cached entry is not returned; the open error surfaces instead.
    EXPECT_THROW(CachedStampPicture(path, false), EFOpenError);
}

// A FIFO (or any file that is not a regular one) named as a picture is refused at once: opening it
// would wait for a writer for ever.
TEST_F(PictureTest, APictureThatIsNoRegularFileIsRefusedAtOnce) {
    const QString path = Dir.filePath("fifo.png");
    // A named pipe with no writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    const QString device = Dir.filePath("zero.bmp");
    // A symbolic link named .bmp that points at the zero device, a second kind of file that is not
    // regular.
    ASSERT_TRUE(QFile::link("/dev/zero", device));
    for (const QString& name : {path, device}) {
        try {
            LoadStampPicture(name);
            ADD_FAILURE() << "loaded";
        } catch (const EFOpenError& e) {
            // Both must be refused with the open error's "Not a regular file" text, not by a read.
            EXPECT_TRUE(e.message().contains("Not a regular file")) << e.message().toStdString();
        }
    }
}
