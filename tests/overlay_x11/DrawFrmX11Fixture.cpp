/*
 * Provides the helpers the X11 drawing-window tests share: painting the root window, building a
 * test picture, grabbing the screen, driving xdotool and xclip, and comparing images. Every wait
 * runs the Qt event loop instead of sleeping, because the form and the clipboard are served by
 * this same process. ShowForm creates the form once per test and reuses it on later showings, so
 * settings reloaded between showings act on the same window.
 */
#include "DrawFrmX11Fixture.h"

#include "support/DesktopSession.h"

#include "platform/x11/X11ScreenGrabber.h"
#include "support/XvfbServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QWindow>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

void DrawFrmX11Fixture::WriteIni(const QByteArray& text) const {
    QFile f(IniPath());
    // Truncate drops any earlier content, so the file holds exactly the given text afterwards.
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
}

void DrawFrmX11Fixture::PaintRoot(const QImage& picture) {
    // ASSERT_TRUE in a void helper returns only from this helper; the calling test goes on unless
    // it checks for a fatal failure.
    ASSERT_TRUE(PaintRootWindow({}, picture));
}

QImage DrawFrmX11Fixture::Pattern(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        // Each channel mixes x and y in its own way; at (3, 1), red is 3*7+1 = 22, green is
        // 1*5+3/3 = 6 and blue is 3^1 = 2, and the top byte makes the pixel opaque.
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | uint32_t((x * 7 + y) & 0xFF) << 16 |
                     uint32_t((y * 5 + x / 3) & 0xFF) << 8 | uint32_t((x ^ y) & 0xFF);
    }
    return picture;
}

QImage DrawFrmX11Fixture::ScreenShot() {
    X11ScreenGrabber grabber({}, X11ScreenGrabber::Method::PlainRequest);
    QImage shot = grabber.Grab(grabber.RootRect());
    // Any offset Grab left on the image is reset, so the shot carries no position.
    shot.setOffset(QPoint());
    return shot;
}

bool DrawFrmX11Fixture::Xdotool(const QString& args) {
    // Success means xdotool exited with status 0; DISPLAY is read on each call.
    return RunOnDisplay(qEnvironmentVariable("DISPLAY"), QStringLiteral("xdotool ") + args) == 0;
}

QByteArray DrawFrmX11Fixture::ClipboardData(const QString& type) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", type, "-o"});
    // A program that fails to start gives an empty array, the same as an empty clipboard.
    if (!xclip.waitForStarted()) return {};
    // The clipboard's owner is this process: it must go on answering while xclip asks.
    WaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
    // If xclip is still running after ten seconds, whatever it has printed so far is returned.
    return xclip.readAllStandardOutput();
}

int DrawFrmX11Fixture::Mismatches(const QImage& a, const QImage& b) {
    // -1 can never be read as a match count of 0.
    if (a.size() != b.size()) return -1;
    // Converting both images lets images of different formats be compared by colour alone.
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int wrong = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* rx = reinterpret_cast<const uint32_t*>(x.constScanLine(row));
        const auto* ry = reinterpret_cast<const uint32_t*>(y.constScanLine(row));
        // Only the low 24 bits are compared, so a differing top byte is not counted.
        for (int col = 0; col < x.width(); ++col)
            if ((rx[col] & 0xFFFFFF) != (ry[col] & 0xFFFFFF)) ++wrong;
    }
    return wrong;
}

bool DrawFrmX11Fixture::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    return WaitUntil(condition, timeoutMs);
}

void DrawFrmX11Fixture::Settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    // Each processEvents call is limited to 20 ms, so the clock is checked often.
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void DrawFrmX11Fixture::ShowForm() {
    // The form is created only on the first showing; TearDown destroys it.
    if (!Form) Form = std::make_unique<TDrawFrm>(IniPath(), Dir.path() + "/");
    Form->Annotate();
    // Being visible is not enough: keys sent by xdotool reach the form only once it is both the
    // focus window and the focus widget.
    ASSERT_TRUE(WaitFor([this] {
        return Form->isVisible() && QGuiApplication::focusWindow() == Form->windowHandle() &&
               Form->hasFocus();
    }));
    Settle();
}
