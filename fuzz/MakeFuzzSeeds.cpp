// Writes the starting corpus of every fuzz target into the folder given, one sub-folder per target,
// from the programs' own writers and files: the fuzzers then start from inputs the programs really
// read. scripts/fuzz.sh adds pictures that the ffmpeg command writes in the kinds our encoders do not.
#include "FuzzAnnotationTarget.h"
#include "avi/SaveAvi.h"
#include "model/AnnotationScript.h"
#include "model/AnnotationText.h"
#include "model/TextForms.h"
#include "overlay/LayerModel.h"
#include "platform/Colors.h"
#include "platform/Convert.h"
#include "platform/IniFile.h"
#include "platform/picture/BmpFormat.h"
#include "platform/picture/GifFormat.h"
#include "platform/picture/JpegFormat.h"
#include "platform/picture/PngFormat.h"
#include "platform/x11/ShortCut.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>

namespace {

// The seed folder from the command line, set in main before any seed is written.
QString Root;

void Write(const QString& target, const QByteArray& bytes) {
    const QString folder = Root + '/' + target;
    QDir().mkpath(folder);
    // Each file is named by the SHA-1 of its bytes, so two seeds with the same bytes become one
    // file, and a second run overwrites rather than adds.
    const QByteArray name = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    QFile file(folder + '/' + QString::fromLatin1(name));
    // A seed that cannot be written in full ends the program with status 1.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        std::exit(1);
    }
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return file.readAll();
}

// Each kind of step, as the writer writes it after reading a short description.
void AnnotationSeeds(const QString& stamp) {
    // Each text is read and then written again, so the seed holds the writer's own form of it, not
    // this short form.
    const QStringList texts = {
        "[Layers]\nVisible=-1,0,-1,-1,-1\nCurrent=2",
        "[MoveList]\nStart=5,6\nLayer=2\nMode=12\nMove=1,2,3,clRed\nMove=7,8,9,$00102030",
        "[LineStep]\nStart=10,20\nLayer=1\nMode=4\nMove=50,40,3,clBlue",
        "[EllipseRect]\nStart=4,4\nLayer=3\nMode=12\nEnd=30,20,3,clYellow\nType=0,1,0",
        "[EllipseRect]\nStart=4,4\nLayer=4\nMode=4\nEnd=30,20,2,clLime\nType=1,0,-1",
        "[TextStep]\nStart=3,3\nLayer=5\nMode=4\nText=\"\"a\"; b\"\nFont=\"Arial\";12;clRed;Bold;Italic\n"
        "Transparent=-1",
        "[ImageStep]\nStart=8,8\nLayer=1\nMode=4\nImage=\"" + stamp + "\",0",
    };
    QStringList all;
    for (const QString& text : texts) {
        TFuzzAnnotationTarget target;
        ReadScript(target, text.split('\n'));
        QStringList lines;
        WriteScript(target, lines);
        Write("annotation_text", JoinAnnotationText(lines));
        // The lines of every text are gathered as well, to make one more seed that holds all the
        // sections together.
        all << text.split('\n');
    }
    // The gathered script starts again at each "[Layers]", so the joined seed has several layer
    // sections between the steps.
    TFuzzAnnotationTarget target;
    ReadScript(target, all);
    QStringList lines;
    WriteScript(target, lines);
    Write("annotation_text", JoinAnnotationText(lines));
}

void TextFormSeeds() {
    // The seed's first byte picks which text form reads the rest: numbers go under 0, Booleans
    // under 1, colours under 2, font texts under 4.
    auto seed = [](char reader, const QString& text) { Write("text_forms", reader + text.toUtf8()); };
    // Edge values: zero, one, minus one, one byte's and two bytes' limits, and both ends of the
    // 32-bit range.
    for (int32_t v : {0, 1, -1, 255, 65536, INT32_MAX, INT32_MIN})
        seed(0, QString::number(v));
    // Hexadecimal with $ and 0x, a leading blank, a bad prefix, and $FFFFFFFF, which does not fit
    // a signed 32-bit value.
    for (const char* t : {"$FF", "0x7fffffff", " -12", "x10", "$FFFFFFFF"})
        seed(0, t);
    for (bool b : {false, true})
        seed(1, BoolToText(b));
    for (const char* t : {"True", "false", " 2.5e1 ", "0.0"})
        seed(1, t);
    for (TColor c : {clRed, clBlack, clWindowText, clNone, TColor(0x00102030)})
        seed(2, ColorToText(c));
    for (const char* t : {"10,20", "-5", ",7", "1,2,3"})
        seed(3, t);
    // The default font first, then one with a name holding a blank and every style set at once.
    TFont font;
    seed(4, FontToText(font));
    font.Name = "Liberation Sans";
    font.Size = 14;
    font.Color = clBlue;
    font.Style = fsBold | fsItalic | fsUnderline;
    seed(4, FontToText(font));
    // Quoted items with a doubled quote and a semicolon inside them, blanks around an item, and
    // empty items.
    seed(5, "\"a;\"\"b\"; c ;;d;");
    seed(6, "1, 2 ,\"x,y\",");
}

void ShortCutSeeds() {
    const TShortCut shortCuts[] = {{'A', false, true, false},
                                   {uint8_t(VKey::F1 + 11), true, true, true},
                                   {VKey::NumPlus, false, false, true},
                                   {VKey::PgDn, true, false, false},
                                   {VKey::Semicolon, false, true, false},
                                   {'7', false, false, false}};
    for (const TShortCut& s : shortCuts)
        Write("shortcut", ShortCutToText(s).toUtf8());
    // A text no shortcut writes: a leading caret, modifiers in mixed letter case, and a repeated
    // order.
    Write("shortcut", "^Shift+Ctrl+alt+Esc");
}

void IniSeeds() {
    // The ini file is built in the seed folder, then read back and removed, so only its bytes stay
    // as seeds.
    const QString path = Root + "/settings.ini";
    QFile::remove(path);
    {
        TIniFile ini(path);
        ini.WriteString("Settings", "Image0", "QzArrowLT.cur");
        ini.WriteString("Settings", "Name", " blanks and \"quotes\" ");
        ini.WriteInteger("Settings", "Pen", 3);
        ini.WriteBool("Settings", "Visible", true);
        ini.WriteInteger("Layer 2", "Colour", int32_t(clRed));
        ini.WriteString("Layer 2", "Font", "\"Arial\";12;clRed;Bold");
    }
    // ini's block has ended above, before its file is read back here.
    const QByteArray written = ReadFile(path);
    QFile::remove(path);
    Write("ini", written);
    // A second seed adds a UTF-8 byte-order mark, a comment line, CRLF line ends and a second
    // [Settings] section with a $ hexadecimal value.
    Write("ini", "\xEF\xBB\xBF; comment\r\n" + written + "[Settings]\r\nPen=$10\r\n");
}

QImage Sample(QImage::Format format) {
    QImage image(17, 11, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(x * 15, y * 23, (x ^ y) * 16, 255 - x * 5));
    return image.convertToFormat(format);
}

QImage FewColours() {
    QImage image(9, 7, QImage::Format_RGB32);
    // Only four colours, in diagonal stripes chosen by (x + y) % 4.
    const QRgb colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, colours[(x + y) % 4]);
    return image;
}

void PictureSeeds(const QString& sourceDir) {
    for (const QImage& image : {Sample(QImage::Format_RGB32), FewColours()}) {
        Write("bmp", EncodeBmp(image));
        // The same bitmap bytes go to both the bmp and the plain_bitmap corpora.
        Write("plain_bitmap", EncodeBmp(image));
        Write("png", EncodePng(image));
        Write("jpg", EncodeJpeg(image, 75));
        Write("gif", EncodeGif(image));
    }
    // Quality 5 gives a heavily compressed JPEG next to the quality 75 ones.
    Write("jpg", EncodeJpeg(Sample(QImage::Format_RGB32), 5));
    Write("ico", ReadFile(sourceDir + "/data/Forbidden.ico"));

    // Animated cursors around the programs' own cursors: every chunk the reader knows.
    const QByteArray left = ReadFile(sourceDir + "/data/QzArrowLT.cur");
    const QByteArray right = ReadFile(sourceDir + "/data/QzArrowRT.cur");
    Write("cur", left);
    Write("cur", right);
    // A value as 4 bytes, lowest first: 0x00102030 gives 30 20 10 00.
    auto le32 = [](int32_t v) {
        QByteArray out(4, '\0');
        for (int i = 0; i < 4; ++i)
            out[i] = char((uint32_t(v) >> (8 * i)) & 0xFF);
        return out;
    };
    auto chunk = [&](const char* id, const QByteArray& data) {
        QByteArray out = QByteArray(id, 4) + le32(int32_t(data.size())) + data;
        // A chunk of odd size gets one pad byte: "junk!" is 5 bytes and is written as 6.
        if (data.size() % 2) out += '\0';
        return out;
    };
    auto dwords = [&](std::initializer_list<int32_t> values) {
        QByteArray out;
        for (int32_t v : values)
            out += le32(v);
        return out;
    };
    auto riff = [&](const QByteArray& body) {
        // The RIFF size counts "ACON" as well as the body, hence the 4 added.
        return "RIFF" + le32(int32_t(4 + body.size())) + "ACON" + body;
    };
    // The LIST chunk starts with its list type "fram", then one icon chunk for each of the
    // programs' two cursors.
    const QByteArray frames = chunk("LIST", "fram" + chunk("icon", left) + chunk("icon", right));
    // Both of this header's counts, the second and third values, are 2, matching the two icons.
    Write("ani", riff(chunk("anih", dwords({36, 2, 2, 32, 32, 0, 0, 10, 1})) + frames));
    // Here the third value is 4, matching the four entries of rate and seq, while the frame list
    // still holds two icons; INFO is a chunk left for the reader to skip.
    Write("ani",
          riff(chunk("anih", dwords({36, 2, 4, 32, 32, 0, 0, 6, 3})) + chunk("rate", dwords({6, 0, 12, 60})) +
               chunk("seq ", dwords({0, 1, 1, 0})) + chunk("INFO", "junk!") + frames));
}

// Files of the editor's writer, on the recorder's writing road, and the same cut short, as a crash
// leaves a recording: without its index and counts.
void AviSeeds(const QString& root) {
    const QString path = root + "/written.avi";
    {
        TSaveAvi writer;
        // A key frame every 3 frames mixes key frames and other frames in 7 frames.
        writer.KeyFrameEvery = 3;
        writer.Open(path, Sample(QImage::Format_RGB32).copy(0, 0, 16, 8));
        for (int i = 0; i < 7; ++i) {
            // Each frame moves the window one column right; from i 2 on it reaches past the
            // 17-pixel width, and QImage::copy fills those columns with zero pixels.
            QImage frame = Sample(QImage::Format_RGB32).copy(i, 0, 16, 8);
            // One frame that differs sharply from its neighbours, the four-colour stripes scaled
            // to 16 by 8.
            if (i == 4) frame = FewColours().scaled(16, 8);
            writer.AddFrame(frame);
        }
        writer.Close();
    }
    const QByteArray written = ReadFile(path);
    QFile::remove(path);
    Write("avi", written);
    // The first two thirds of the file: a file of 3000 bytes gives a seed of 2000.
    Write("avi", written.left(written.size() * 2 / 3));
}

} // namespace

int main(int argc, char** argv) {
    // Anything but exactly two arguments prints the usage and ends with status 2.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <seed folder> <source folder>\n", argv[0]);
        return 2;
    }
    // Set before QApplication is built, so that it starts without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Root = QString::fromLocal8Bit(argv[1]);
    const QString sourceDir = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(Root);
    // The image step seed points at the icon in the source folder.
    AnnotationSeeds(sourceDir + "/data/Forbidden.ico");
    TextFormSeeds();
    ShortCutSeeds();
    IniSeeds();
    PictureSeeds(sourceDir);
    AviSeeds(Root);
    return 0;
}
