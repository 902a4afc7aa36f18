#include "avi/AviReader.h"

#include "platform/FileDescriptor.h"
#include "platform/avi/AviChunkIndex.h"
#include "platform/avi/AviErrors.h"
#include "platform/avi/AviFrameDecoder.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A stream whose rate says nothing plays at ten frames a second.
constexpr int DefaultFrameDelay = 100;

int FrameDelayOf(std::uint32_t scale, std::uint32_t rate) {
    if (rate == 0 || scale == 0) return DefaultFrameDelay;
    const double delay = double(scale) / double(rate) * 1000.0;
    return delay >= double(INT_MAX) ? INT_MAX : int(delay); // truncated toward zero
}

[[noreturn]] void RaiseOpenError(AviResult result) {
    throw EAviException(AviOpenMessage(result));
}

} // namespace

struct TAVIFile::TImpl {
    TFileDescriptor Fd;
    TAviFrameDecoder Decoder;
    QImage FrameBitmap;
    QString FileName;
    // The stream's positions as Open read them, for a second reader on the same file.
    TAviStreamLayout Layout;
    bool Opened = false;
    int FrameDelay = 0;
    std::uint32_t FrameCount = 0;
    int Width = 0;
    int Height = 0;
    std::uint32_t RateNumerator = 0;
    std::uint32_t RateDenominator = 1;
    // The file as Open found it, to tell when another program has changed or replaced it.
    struct stat Identity {};

    void Close() {
        Decoder.Close();
        Fd.Reset();
        Opened = false;
        FrameDelay = 0;
        FrameCount = 0;
        Width = Height = 0;
        RateNumerator = 0;
        RateDenominator = 1;
        Identity = {};
        FrameBitmap = QImage();
        Layout = TAviStreamLayout();
    }

    // Takes the open file fd, whose stream has layout: the decoder and the values. Raises as Open does.
    void Start(TFileDescriptor fd, TAviStreamLayout layout) {
        Fd = std::move(fd);
        const std::uint32_t scale = layout.Scale, rate = layout.Rate;
        Layout = layout;
        if (const AviResult result = Decoder.Open(Fd.Get(), std::move(layout))) {
            Close();
            RaiseOpenError(result);
        }
        FrameDelay = FrameDelayOf(scale, rate);
        // The rate the delay stands for, so that a copy plays as the reader shows it.
        const bool rated = rate != 0 && scale != 0;
        RateNumerator = rated ? rate : 1000 / DefaultFrameDelay;
        RateDenominator = rated ? scale : 1;
        FrameCount = Decoder.FrameCount();
        Width = Decoder.Width();
        Height = Decoder.Height();
        Opened = true;
    }
};

TAVIFile::TAVIFile() : Impl(std::make_unique<TImpl>()) {}

TAVIFile::~TAVIFile() {
    Close();
}

void TAVIFile::Open(const QString& fileName) {
    Close();
    Impl->FileName = fileName;
    const QByteArray path = QFile::encodeName(fileName);
    if (path.isEmpty()) RaiseOpenError(AVIERR_FILEOPEN);
    // Without blocking: a FIFO named as the file would otherwise wait for a writer for ever.
    TFileDescriptor fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) RaiseOpenError(AviReadResult(-errno));
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) RaiseOpenError(AVIERR_BADFORMAT);
    Impl->Identity = st;

    TAviStreamLayout layout;
    TAviFileBytes bytes(fd.Get());
    if (const AviResult result = ReadAviStreamLayout(bytes, layout)) {
        Impl->Close();
        RaiseOpenError(result);
    }
    Impl->Start(std::move(fd), std::move(layout));
}

void TAVIFile::OpenSameFileAs(const TAVIFile& other) {
    Close();
    Impl->FileName = other.Impl->FileName;
    if (!other.Impl->Opened) RaiseOpenError(AVIERR_FILEOPEN);
    // The descriptor's position is never used (every read says where), so the two may share it.
    TFileDescriptor fd(::fcntl(other.Impl->Fd.Get(), F_DUPFD_CLOEXEC, 0));
    if (!fd.Valid()) RaiseOpenError(AviReadResult(-errno));
    Impl->Start(std::move(fd), other.Impl->Layout);
    // The same file as the other reader's, so a change under it is judged against the same start.
    Impl->Identity = other.Impl->Identity;
}

void TAVIFile::Close() {
    Impl->Close();
}

QImage* TAVIFile::GetFrame(int index) {
    if (!Impl->Opened || index < 0 || std::uint32_t(index) >= Impl->FrameCount) return nullptr;
    if (!Impl->Decoder.Decode(std::uint32_t(index), Impl->FrameBitmap)) return nullptr;
    return &Impl->FrameBitmap;
}

bool TAVIFile::ReadFrame(int index, QImage& image) {
    if (!Impl->Opened || index < 0 || std::uint32_t(index) >= Impl->FrameCount ||
        !Impl->Decoder.Decode(std::uint32_t(index), image)) {
        image = QImage();
        return false;
    }
    return true;
}

int TAVIFile::FrameDelay() const {
    return Impl->FrameDelay;
}

std::uint32_t TAVIFile::FrameCount() const {
    return Impl->FrameCount;
}

int TAVIFile::Width() const {
    return Impl->Width;
}

int TAVIFile::Height() const {
    return Impl->Height;
}

std::uint32_t TAVIFile::RateNumerator() const {
    return Impl->RateNumerator;
}

std::uint32_t TAVIFile::RateDenominator() const {
    return Impl->RateDenominator;
}

bool TAVIFile::Opened() const {
    return Impl->Opened;
}

const QString& TAVIFile::FileName() const {
    return Impl->FileName;
}

TAviSourceState TAVIFile::SourceState() const {
    if (!Impl->Fd.Valid()) return TAviSourceState::Unchanged;
    const struct stat& was = Impl->Identity;
    struct stat now {};
    if (::fstat(Impl->Fd.Get(), &now) != 0 || now.st_size != was.st_size ||
        now.st_mtim.tv_sec != was.st_mtim.tv_sec || now.st_mtim.tv_nsec != was.st_mtim.tv_nsec)
        return TAviSourceState::Changed;
    // A name that leads nowhere any more holds nobody's file.
    struct stat named {};
    if (::stat(QFile::encodeName(Impl->FileName).constData(), &named) == 0 &&
        (named.st_dev != was.st_dev || named.st_ino != was.st_ino))
        return TAviSourceState::Replaced;
    return TAviSourceState::Unchanged;
}
