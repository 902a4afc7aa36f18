// Our Microsoft Video 1 encoder against FFmpeg's msvideo1 encoder on synthetic 1920 x 1080 screen
// content: time per frame (median, key frames apart), bytes per frame and PSNR of what FFmpeg's decoder
// shows, both encoders in the same run. Also the worst case, where every block changes every frame.
//
//   msvc_encoder_bench [frames] [quality]      (defaults: 40 frames, quality 6550, a key frame every 5)
#include "platform/avi/Msvc1Encoder.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

// Builds every source frame first, then feeds the same frames to Msvc1Encoder and, unless told not
// to, to FFmpeg's msvideo1 encoder through FfmpegEncoder. Each encoder's packets go in order to
// its own FfmpegDecoder, since predicted frames decode against that decoder's previous picture.
// Figures accumulates the time, the packet size and the squared error of each decoded picture
// against its source. Run prints one line per encoder and then a comparison. main runs it on
// ScreenScene, on that scene scrolling down a row a frame, and on NoiseFrame, all 1920 x 1080
// RGB32.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kKeyFramesEvery = 5; // the recorder's default
constexpr int kDefaultQuality = 6550;

// Wall-clock and thread CPU time of one call, in milliseconds. The CPU time leaves out the time the
// thread waited for a core, which on a busy machine is most of the difference.
class Stopwatch {
public:
    // Both starting points are recorded at construction, and each read gives the time since then,
    // so one Stopwatch can be read twice, as Run does.
    Stopwatch() : Wall(std::chrono::steady_clock::now()), Cpu(CpuNow()) {}
    double WallMs() const {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Wall).count();
    }
    double CpuMs() const { return CpuNow() - Cpu; }

private:
    static double CpuNow() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        // Converts seconds and nanoseconds to milliseconds: 2 s and 500000 ns give 2000.5.
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    std::chrono::steady_clock::time_point Wall;
    double Cpu;
};

struct Timing {
    double WallMs = 0, CpuMs = 0;
};

// ---------------------------------------------------------------------------------------------------
// Screen content

void DrawWindow(QPainter& p, const QRect& r, const QString& title, int seed) {
    // Paints a bevelled window at r. It has white top and left edges, dark bottom and right edges,
    // and an 18-pixel gradient title bar inset 3 pixels. Below that come a row of buttons from 23
    // pixels down and a white client area from 44 pixels down, filled with lines of words.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(r, QColor(0xD4, 0xD0, 0xC8));
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QRect bar(r.left() + 3, r.top() + 3, r.width() - 6, 18);
    QLinearGradient g(bar.topLeft(), bar.topRight());
    g.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
    g.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
    p.fillRect(bar, g);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QFont f("DejaVu Sans");
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(bar.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    const QRect client(r.left() + 4, r.top() + 44, r.width() - 8, r.height() - 48);
    p.fillRect(client, Qt::white);
    f.setBold(false);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::black);
    static const char* words[] = {"recording", "the",         "screen", "into",  "AVI",    "files",
                                  "with",      "annotations", "layer",  "frame", "editor", "pointer",
                                  "clicks",    "quality",     "key",    "Video"};
    // The word order is seeded per window, so a window drawn twice with the same seed comes out
    // identical, and the background text is the same in every frame.
    std::mt19937 rng(seed);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    for (int y = client.top() + 16; y < client.bottom() - 4; y += 17) {
        QString line;
        // This allows about eight pixels a character: the 892-pixel client of the 900-wide window
        // takes words until the line holds at least 111 characters.
        while (line.size() < client.width() / 8)
            line += QString(words[rng() % 16]) + ' ';
        p.drawText(QPoint(client.left() + 6, y), line);
    }
    // A row of buttons under the title bar.
    for (int i = 0; i < 5; ++i) {
        // Five 60-pixel buttons sit 64 pixels apart, in the band between the title bar and the
        // client area.
        const QRect b(r.left() + 6 + i * 64, r.top() + 23, 60, 18);
        p.setPen(Qt::white);
        p.drawRect(b);
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(b.bottomLeft(), b.bottomRight());
        p.drawLine(b.topRight(), b.bottomRight());
        f.setPixelSize(11);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(b, Qt::AlignCenter, QString("Item %1").arg(i + 1));
    }
}

// Fills the image with smooth sine and cosine gradients per channel plus Gaussian noise of
// standard deviation 6, clamped to 0..255. The fixed seed 7 gives the same photo every run: a
// region of gradients and fine noise, unlike the flat fills and text of the windows.
QImage MakePhoto(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 6);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w, v = double(y) / h;
            const double r = 120 + 90 * std::sin(6 * u + 2 * v) + noise(rng);
            const double g = 110 + 70 * std::cos(4 * v - 3 * u) + noise(rng);
            const double b = 90 + 60 * std::sin(9 * u * v + 1) + noise(rng);
            row[x] = qRgb(std::clamp(int(r), 0, 255), std::clamp(int(g), 0, 255), std::clamp(int(b), 0, 255));
        }
    }
    return img;
}

// Draws an arrow with its tip at `at`, 12 pixels wide and 20 high, outlined black and filled white
// without antialiasing. The brush is reset afterwards, so later outlines drawn with this painter
// stay unfilled.
void DrawPointer(QPainter& p, QPoint at) {
    QPainterPath arrow;
    arrow.moveTo(at);
    arrow.lineTo(at + QPoint(0, 17));
    arrow.lineTo(at + QPoint(4, 13));
    arrow.lineTo(at + QPoint(8, 20));
    arrow.lineTo(at + QPoint(10, 19));
    arrow.lineTo(at + QPoint(6, 12));
    arrow.lineTo(at + QPoint(12, 12));
    arrow.closeSubpath();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawPath(arrow);
    p.setBrush(Qt::NoBrush);
}

// A desktop with a task bar, three windows (one holding a photo), a window dragged across it and the
// pointer dragging it; a line of text grows by a word each frame.
class ScreenScene {
public:
    // Everything that never moves is drawn once here: the desktop colour, a 30-pixel task bar with
    // a clock, three windows, and the photo at (1104, 624). That point is the top left of the
    // Photo window's client area, (1100 + 4, 580 + 44).
    ScreenScene() : Photo(MakePhoto(560, 360)), Background(kWidth, kHeight, QImage::Format_RGB32) {
        Background.fill(QColor(0x3A, 0x6E, 0xA5));
        QPainter p(&Background);
        p.fillRect(0, kHeight - 30, kWidth, 30, QColor(0xD4, 0xD0, 0xC8));
        p.setPen(Qt::white);
        p.drawLine(0, kHeight - 30, kWidth, kHeight - 30);
        DrawWindow(p, QRect(60, 40, 900, 620), "Framory - holiday.avi", 1);
        DrawWindow(p, QRect(1000, 80, 820, 460), "Notes", 2);
        DrawWindow(p, QRect(1100, 580, 620, 440), "Photo", 3);
        p.drawImage(1104, 624, Photo);
        QFont f("DejaVu Sans");
        f.setPixelSize(12);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(kWidth - 80, kHeight - 30, 80, 30), Qt::AlignCenter, "12:34");
    }

    QImage Frame(int n) const {
        // This is a deep copy, so painting the frame leaves Background unchanged for the next
        // call.
        QImage img = Background.copy();
        QPainter p(&img);
        // The Options window moves 9 pixels right and 4 down per frame: frame 0 is at (200, 300),
        // frame 39 at (551, 456).
        const QPoint origin(200 + 9 * n, 300 + 4 * n);
        DrawWindow(p, QRect(origin, QSize(520, 340)), "Options", 4);
        QFont f("DejaVu Sans");
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(Qt::black);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        QString typed;
        // The text gains a word each frame; frame 2 types "word0 word1 word2 ". Cut at 100
        // characters, it stops changing from frame 15 on, where ten six-character words and six
        // seven-character words make 102.
        for (int i = 0; i <= n; ++i)
            typed += QString("word%1 ").arg(i);
        // The text is drawn inside the Notes window's client area, which starts at (1004, 124).
        p.drawText(QPoint(1010, 128), typed.left(100));
        // The pointer sits on the Options title bar, as if dragging the window.
        DrawPointer(p, origin + QPoint(120, 10));
        return img;
    }

private:
    QImage Photo, Background;
};

// Every block changes every frame: fresh noise over the whole screen.
QImage NoiseFrame(int n) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    // A different seed per frame means pixels do not carry over from one frame to the next. Alpha
    // is forced opaque and the low 24 bits are random.
    std::mt19937 rng(1000 + n);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = 0xFF000000u | (rng() & 0xFFFFFF);
    }
    return img;
}

// ---------------------------------------------------------------------------------------------------
// FFmpeg

struct CodecContext {
    // Owns one FFmpeg context, frame and packet, and frees all three on destruction. The frame and
    // packet are allocated here; the context is made by the derived constructor.
    AVCodecContext* Ctx = nullptr;
    AVFrame* Frame = av_frame_alloc();
    AVPacket* Pkt = av_packet_alloc();
    ~CodecContext() {
        avcodec_free_context(&Ctx);
        av_frame_free(&Frame);
        av_packet_free(&Pkt);
    }
};

class FfmpegDecoder : CodecContext {
public:
    FfmpegDecoder(int w, int h) {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MSVIDEO1);
        Ctx = avcodec_alloc_context3(codec);
        Ctx->width = w;
        Ctx->height = h;
        // Sixteen bits per coded sample selects the RGB555 form of the format rather than the
        // palettized 8-bit one.
        Ctx->bits_per_coded_sample = 16;
        // A throw here still frees the frame and packet, because the CodecContext base is already
        // fully constructed.
        if (avcodec_open2(Ctx, codec, nullptr) < 0) throw std::runtime_error("msvideo1 decoder");
    }
    // The decoded picture with its RGB555 levels shown as a reader shows them ((v << 3) | (v >> 2)).
    QImage Decode(const uint8_t* data, int size) {
        // The bytes are copied into a packet that FFmpeg allocates, which adds the padding its
        // decoders expect past the data.
        if (av_new_packet(Pkt, size) < 0) throw std::runtime_error("packet");
        std::memcpy(Pkt->data, data, size);
        const int sent = avcodec_send_packet(Ctx, Pkt);
        av_packet_unref(Pkt);
        // Sending and then receiving gives one picture per packet. If either step fails, a null
        // image is returned, and Figures counts it as not decoded.
        if (sent < 0 || avcodec_receive_frame(Ctx, Frame) < 0) return {};
        QImage img(Frame->width, Frame->height, QImage::Format_RGB32);
        for (int y = 0; y < Frame->height; ++y) {
            const auto* in = reinterpret_cast<const uint16_t*>(Frame->data[0] + y * Frame->linesize[0]);
            auto* out = reinterpret_cast<uint32_t*>(img.scanLine(y));
            for (int x = 0; x < Frame->width; ++x) {
                // Bits 10 to 14 are red, 5 to 9 green and 0 to 4 blue; the top bit is ignored.
                const int r = in[x] >> 10 & 31, g = in[x] >> 5 & 31, b = in[x] & 31;
                // Widening copies the top bits into the low ones: 31 becomes 248 | 7 = 255, and 16
                // becomes 128 | 4 = 132.
                out[x] = qRgb(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
            }
        }
        // Releases the decoder's picture so the next receive can fill Frame again.
        av_frame_unref(Frame);
        return img;
    }
};

class FfmpegEncoder : CodecContext {
public:
    FfmpegEncoder(int w, int h, int keyFramesEvery) {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MSVIDEO1);
        Ctx = avcodec_alloc_context3(codec);
        Ctx->width = w;
        Ctx->height = h;
        // The encoder takes RGB555 little-endian input, the same layout the decoder above
        // produces.
        Ctx->pix_fmt = AV_PIX_FMT_RGB555LE;
        // An encoder needs a time base to open; here each pts step is a tenth of a second.
        Ctx->time_base = {1, 10};
        Ctx->keyint_min = keyFramesEvery; // its key-frame rule reads this one
        Ctx->gop_size = keyFramesEvery;
        if (avcodec_open2(Ctx, codec, nullptr) < 0) throw std::runtime_error("msvideo1 encoder");
        Frame->format = AV_PIX_FMT_RGB555LE;
        Frame->width = w;
        Frame->height = h;
        // The input frame's buffer is allocated once and reused for every Encode.
        if (av_frame_get_buffer(Frame, 0) < 0) throw std::runtime_error("frame");
        // On a little-endian machine, QImage RGB32 pixels lie in memory as blue, green, red,
        // alpha, which is FFmpeg's BGRA. Source and target sizes match, so the point filter only
        // converts the pixel format.
        Sws = sws_getContext(w, h, AV_PIX_FMT_BGRA, w, h, AV_PIX_FMT_RGB555LE, SWS_POINT, nullptr, nullptr,
                             nullptr);
    }
    ~FfmpegEncoder() { sws_freeContext(Sws); }
    // Encodes one RGB32 picture; the time covers the encoder only, not the RGB555 conversion it needs.
    std::vector<uint8_t> Encode(const QImage& img, Timing& time, bool& key) {
        // Ensures the encoder holds no reference to this buffer before it is overwritten.
        av_frame_make_writable(Frame);
        const uint8_t* src[1] = {img.constBits()};
        const int srcStride[1] = {int(img.bytesPerLine())};
        sws_scale(Sws, src, srcStride, 0, img.height(), Frame->data, Frame->linesize);
        // pts counts frames from 0.
        Frame->pts = Pts++;
        const Stopwatch watch;
        // One frame in is expected to give one packet out; any other result throws.
        if (avcodec_send_frame(Ctx, Frame) < 0 || avcodec_receive_packet(Ctx, Pkt) < 0)
            throw std::runtime_error("encode");
        time = {watch.WallMs(), watch.CpuMs()};
        // The key flag is FFmpeg's own choice, driven by the keyint_min and gop_size set above.
        key = Pkt->flags & AV_PKT_FLAG_KEY;
        // The data is copied out before unref hands the packet's buffer back to FFmpeg.
        std::vector<uint8_t> out(Pkt->data, Pkt->data + Pkt->size);
        av_packet_unref(Pkt);
        return out;
    }

private:
    SwsContext* Sws = nullptr;
    int64_t Pts = 0;
};

// ---------------------------------------------------------------------------------------------------
// Figures

double SquaredError(const QImage& a, const QImage& b) {
    // Sums squared differences over the blue, green and red bytes of each pixel (shifts 0, 8 and
    // 16), leaving out alpha. A pixel off by 10 in one channel adds 100. Both images must have a's
    // size, which Figures::Add checks before calling.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int s = 0; s < 24; s += 8) {
                const int d = int(pa[x] >> s & 0xFF) - int(pb[x] >> s & 0xFF);
                sum += d * d;
            }
    }
    return sum;
}

double Psnr(double squaredError, double samples) {
    // Identical pictures would divide by zero, so an error of 0 reports a fixed 99 dB. A mean
    // squared error of 1 per sample gives 10 log10(65025) = 48.13 dB.
    return squaredError <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * samples / squaredError);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // The vector is taken by value, so sorting leaves the caller's order alone. An even count
    // averages the middle two: {1, 3, 5, 7} gives 4.
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
    // Key and predicted frames are kept apart, so each gets its own median.
    std::vector<double> KeyMs, PredictedMs, KeyCpuMs, PredictedCpuMs;
    Timing First;
    double Bytes = 0, KeyBytes = 0, Error = 0;
    int Frames = 0, Keys = 0, Undecoded = 0;
    void Add(Timing time, bool key, size_t bytes, const QImage& source, const QImage& decoded) {
        // The first frame's time is also kept on its own, besides its place in a median list.
        if (Frames == 0) First = time;
        (key ? KeyMs : PredictedMs).push_back(time.WallMs);
        (key ? KeyCpuMs : PredictedCpuMs).push_back(time.CpuMs);
        Bytes += bytes;
        if (key) KeyBytes += bytes, ++Keys;
        ++Frames;
        // A missing or wrong-sized picture adds no error and is left out of the sample count in
        // PsnrDb.
        if (decoded.isNull() || decoded.size() != source.size())
            ++Undecoded;
        else
            Error += SquaredError(source, decoded);
    }
    // Frames is at least 1 in every Run, because main clamps the frame counts.
    double BytesPerFrame() const { return Bytes / Frames; }
    // There are three samples per pixel, counted over decoded frames only.
    double PsnrDb() const { return Psnr(Error, 3.0 * kWidth * kHeight * (Frames - Undecoded)); }
    static std::string Ms(const std::vector<double>& wall, const std::vector<double>& cpu) {
        // An empty list, such as key times when no frame was a key frame, prints a dash padded to
        // a figure's width, which keeps the columns aligned.
        if (wall.empty()) return "     -                ";
        char text[64];
        std::snprintf(text, sizeof text, "%7.2f ms (cpu %6.2f)", Median(wall), Median(cpu));
        return text;
    }
    void Print(const char* name) const {
        // Key bytes are averaged over key frames only, and printed as 0 when there were none.
        std::printf(
            "  %-7s predicted %s  key %s  first %6.2f ms | %8.0f bytes/frame (key %8.0f) | PSNR %.2f dB%s\n",
            name, Ms(PredictedMs, PredictedCpuMs).c_str(), Ms(KeyMs, KeyCpuMs).c_str(), First.WallMs,
            BytesPerFrame(), Keys ? KeyBytes / Keys : 0.0, PsnrDb(),
            Undecoded ? "  (SOME FRAMES DID NOT DECODE)" : "");
    }
};

template <typename MakeFrame>
void Run(const char* title, int frames, int quality, bool withFfmpeg, MakeFrame makeFrame) {
    std::printf("%s: %d frames of %dx%d, quality %d, a key frame every %d\n", title, frames, kWidth, kHeight,
                quality, kKeyFramesEvery);
    // All frames are generated before any encoding, so drawing is never timed and both encoders
    // get identical input. Each frame holds about 7.9 MiB, some 316 MiB for 40 frames.
    std::vector<QImage> sources;
    for (int n = 0; n < frames; ++n)
        sources.push_back(makeFrame(n));

    Msvc1Encoder ours(kWidth, kHeight, quality, kKeyFramesEvery);
    FfmpegDecoder ourDecoder(kWidth, kHeight);
    Figures our;
    for (const QImage& img : sources) {
        bool key = false;
        const Stopwatch watch;
        // Our encoder reads the RGB32 bits in place, so its time covers the whole call, while
        // FFmpeg's time leaves out its RGB555 conversion.
        const std::vector<uint8_t>& packet = ours.Encode(img.constBits(), img.bytesPerLine(), key);
        const Timing time{watch.WallMs(), watch.CpuMs()};
        // Every packet is decoded in order by the same decoder, on which the predicted frames
        // depend.
        const QImage decoded = ourDecoder.Decode(packet.data(), int(packet.size()));
        our.Add(time, key, packet.size(), img, decoded);
    }
    our.Print("ours");

    if (!withFfmpeg) return;
    FfmpegEncoder theirs(kWidth, kHeight, kKeyFramesEvery);
    FfmpegDecoder theirDecoder(kWidth, kHeight);
    Figures their;
    for (const QImage& img : sources) {
        Timing time;
        bool key = false;
        const std::vector<uint8_t> packet = theirs.Encode(img, time, key);
        const QImage decoded = theirDecoder.Decode(packet.data(), int(packet.size()));
        their.Add(time, key, packet.size(), img, decoded);
    }
    their.Print("FFmpeg");
    // The medians are taken over all frames, key and predicted together. 40 ms for FFmpeg against
    // 4 ms for ours prints 10 times as fast, and a positive dB difference means our pictures are
    // closer to their sources.
    std::vector<double> ourAll = our.PredictedMs, theirAll = their.PredictedMs;
    ourAll.insert(ourAll.end(), our.KeyMs.begin(), our.KeyMs.end());
    theirAll.insert(theirAll.end(), their.KeyMs.begin(), their.KeyMs.end());
    std::printf(
        "  ours against FFmpeg: %.0f times as fast (median of all frames), %.0f %% of the bytes, %+.2f dB\n",
        Median(theirAll) / Median(ourAll), 100.0 * our.BytesPerFrame() / their.BytesPerFrame(),
        our.PsnrDb() - their.PsnrDb());
}

} // namespace

int main(int argc, char** argv) {
    // The platform is set only when unset, so another can still be chosen. The application object
    // is needed for fonts and text drawing.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Counts below 1 become 1, so Figures never divides by zero.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    const int quality = argc > 2 ? std::atoi(argv[2]) : kDefaultQuality;
    // The flag is read only as the third argument, so frames and quality must be given before it.
    const bool ffmpeg = !(argc > 3 && std::strcmp(argv[3], "--ours-only") == 0);
    double load[3] = {};
    // The one-minute load average is printed as context for the wall-clock figures.
    if (getloadavg(load, 3) > 0)
        std::printf(
            "Load average %.1f on %u cores: the wall-clock times grow with it, the CPU times much less.\n",
            load[0], std::thread::hardware_concurrency());

    const ScreenScene scene;
    Run("Screen content", frames, quality, ffmpeg, [&](int n) { return scene.Frame(n); });
    // Each frame is frame 0 copied from n rows above its top, so the picture moves down n rows per
    // frame. This run and the noise run use at most 20 and 10 frames.
    Run("Worst case, the whole screen scrolling a pixel a frame", std::min(frames, 20), quality, ffmpeg,
        [&](int n) {
            const QImage screen = scene.Frame(0);
            return screen.copy(0, -n, kWidth, kHeight); // rows above the top read as black
        });
    Run("Worst case, noise changing every pixel every frame", std::min(frames, 10), quality, ffmpeg,
        NoiseFrame);
    return 0;
}
