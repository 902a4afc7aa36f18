// Hostile files that declare huge sizes or counts, each opened in a child process as the programs
// open them (a stamp picture, a pointer file, an AVI file in the editor): prints the message each
// gives, the time it takes and the child's peak memory above that of a child that opens nothing.
#include "avi/AviReader.h"
#include "cursors/CurImg.h"
#include "cursors/CursorEntry.h"
#include "platform/Exceptions.h"
#include "platform/picture/Picture.h"
#include "tests/support/HostileFiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace hostile;

// Writes each hostile file from a fixed table to a temporary path, opens it in a forked child
// through the same loaders the programs use, and prints one Markdown table row per case. TCase
// pairs a row label and an extension with the file's bytes. OpenAsTheProgramsDo turns the open
// into a message string. InChild runs that work in a child and collects the string over a pipe,
// the elapsed time and the child's peak resident size from wait4. Each peak is printed minus that
// of a child that runs no work.
struct TCase {
    const char* Name;
    const char* Extension;
    QByteArray Bytes;
};

// Opens the file as the programs do; the message the user would be shown, or what was opened.
QString OpenAsTheProgramsDo(const QString& path, const QString& extension) {
    // Any Exception becomes its message, as the user would see it, and a failed allocation becomes
    // a fixed note. Other exception types leave the function; uncaught in the child they end it
    // through std::terminate, which the parent reports as a crash.
    try {
        if (extension == "avi") {
            TAVIFile avi;
            avi.Open(path);
            return QStringLiteral("opened, %1 x %2, %3 frames")
                .arg(avi.Width())
                .arg(avi.Height())
                .arg(avi.FrameCount());
        }
        if (extension == "cur" || extension == "ani") {
            // Pointer files go through both paths: the pointer loader, whose null result is
            // reported as refused, and the stamp loader, whose picture size is printed.
            const bool pointer = TCursorEntry::FromFile(path) != nullptr;
            std::unique_ptr<TGraphic> stamp = LoadStampPicture(path);
            return QStringLiteral("pointer %1, stamp %2 x %3")
                .arg(pointer ? "made" : "refused")
                .arg(stamp->Width())
                .arg(stamp->Height());
        }
        // Every other extension in the table (bmp, png, gif, jpg, ico) is opened only as a stamp
        // picture.
        std::unique_ptr<TGraphic> graphic = LoadStampPicture(path);
        return QStringLiteral("opened, %1 x %2").arg(graphic->Width()).arg(graphic->Height());
    } catch (const Exception& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("(out of memory)");
    }
}

struct TChildResult {
    QString Message;
    long PeakKb = 0;
    qint64 Ms = 0;
    bool Crashed = false;
};

// Runs work in a forked child, so a crash, abort or huge allocation there leaves this process and
// the next case untouched, and each case gets its own peak figure. If the pipe cannot be made, it
// returns a default result with an empty message and zero figures.
TChildResult InChild(const std::function<QString()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    QElapsedTimer timer;
    // The timer starts before fork and is read after wait4, so the time includes creating and
    // reaping the child.
    timer.start();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child only writes, so it closes its copy of the read end.
        close(pipeFds[0]);
        const QByteArray message = work().toUtf8();
        (void)!write(pipeFds[1], message.constData(), size_t(message.size()));
        // _exit skips exit handlers and the stdio flush, so the child does not print a second time
        // what the parent had buffered before fork. The write end closes with the process, which
        // ends the parent's read loop.
        _exit(0);
    }
    // The parent must close its own write end, or read would never see end of file.
    close(pipeFds[1]);
    QByteArray message;
    char buffer[512];
    // The pipe is drained before waiting, so a child that writes more than the pipe holds is not
    // left blocked while the parent waits for it to exit.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, n);
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills usage with its figures, including ru_maxrss, which is read
    // here as KiB.
    wait4(pid, &status, 0, &usage);
    // A child ended by a signal, such as a segmentation fault or the abort from std::terminate,
    // counts as crashed, and its partial message is not printed.
    return {QString::fromUtf8(message), usage.ru_maxrss, timer.elapsed(), !WIFEXITED(status)};
}

} // namespace

int main(int argc, char** argv) {
    // This is set before QApplication is constructed, so Qt starts on the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterCursorFormat();
    QTemporaryDir dir;

    const TCase cases[] = {
        {"BMP 30000 x 30000, 24 bits, 54 bytes", "bmp", Bmp(30000, 30000, 24)},
        {"BMP 8192 x 8192, 32 bits, 54 bytes", "bmp", Bmp(8192, 8192, 32)},
        {"BMP -2147483648 high", "bmp", Bmp(16, INT32_MIN, 24)},
        {"PNG 100000 x 100000", "png", Png(100000, 100000)},
        {"PNG 8192 x 8192, one byte of data", "png", Png(8192, 8192)},
        {"GIF 65535 x 65535, no data", "gif", Gif(65535, 65535)},
        {"GIF 8000 x 8000, no data", "gif", Gif(8000, 8000)},
        {"JPEG 65500 x 65500, no data", "jpg", Jpeg(65500, 65500)},
        {"JPEG 8192 x 8192, no data", "jpg", Jpeg(8192, 8192)},
        {"ICO 65535 entries in 22 bytes", "ico", Icon(1, 65535, 40, 22)},
        {"ICO image of 4 GiB", "ico", Icon(1, 1, 0xFFFFFFFFll, 22)},
        {"CUR image past the file's end", "cur", Icon(2, 1, 1 << 30, 1 << 30)},
        {"ANI 65536 steps, 1024 frames, 4 GiB list", "ani", Ani(1024, 65536, 0xFFFFFFF0ll)},
        {"AVI 100000 x 100000", "avi", Avi(100000, 100000, 1, 1)},
        {"AVI 2^31 frames, 2^28 index entries", "avi", Avi(64, 48, INT32_MAX, 1 << 28)},
        // For scale: a whole picture that is allocated, as it should be.
        {"BMP 2048 x 2048, 32 bits, complete", "bmp", Complete(Bmp(2048, 2048, 32), 2048 * 2048 * 4)},
    };

    // This baseline child runs no work; its peak is subtracted from every case below.
    const TChildResult base = InChild([] { return QString(); });
    std::printf("A child that opens nothing peaks at %ld KiB.\n\n", base.PeakKb);
    std::printf("| File | Message | Time | Peak memory above that |\n|---|---|---|---|\n");
    for (const TCase& c : cases) {
        // Cases reuse one path per extension, truncated on open. The previous child has already
        // been reaped, so nothing still reads the file.
        const QString path = dir.filePath(QStringLiteral("hostile.") + c.Extension);
        QFile file(path);
        // A file that cannot be written in full ends the run with status 1 before any child opens
        // it.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(c.Bytes) != c.Bytes.size())
            return 1;
        file.close();
        // The lambda below captures path and extension by reference. It runs inside InChild before
        // this iteration ends, so both locals outlive it.
        const QString extension = c.Extension;
        const TChildResult r = InChild([&] { return OpenAsTheProgramsDo(path, extension); });
        // The peak above the baseline is printed in MiB: 1126400 KiB against a base of 102400 KiB
        // prints 1000.0 MiB.
        std::printf("| %s | %s | %lld ms | %.1f MiB |\n", c.Name,
                    r.Crashed ? "(crashed)" : r.Message.toUtf8().constData(), (long long)r.Ms,
                    double(r.PeakKb - base.PeakKb) / 1024.0);
    }
    return 0;
}
