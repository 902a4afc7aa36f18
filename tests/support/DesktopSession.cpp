/*
 * Runs a private desktop for end-to-end tests. TDesktopSession owns the X server through its
 * Server member and starts openbox, trayer, xclock and the programs under test as child processes
 * with DISPLAY pointed at that server. It drives them through xdotool, xprop and xrandr commands
 * run by RunOnDisplay. Each Start method launches a process and then polls with WaitUntil until an
 * X query shows the effect, so callers get true only once the desktop reflects it. Screenshot and
 * PaintRootWindow talk to the server directly through Xlib, and each opens and closes its own
 * connection.
 */
#include "DesktopSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QThread>

// Xlib comes after Qt: its macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// The condition is checked before any wait, so one that is already true returns at once. Otherwise
// the loop alternates up to 20 ms of Qt event processing with a 20 ms sleep, so the test's own
// timers and signals keep running while it polls. The deadline is checked only after a failed
// check, so the condition runs at least once even with a zero timeout.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

TDesktopSession::TDesktopSession(int width, int height) : Server(width, height) {}

// Programs under test get a terminate request and three seconds to exit before they are killed.
// They are ended before the helpers, while the window manager and tray they may talk to still run.
// The Server member is destroyed only after this body, so the X server outlives every process
// stopped here.
TDesktopSession::~TDesktopSession() {
    for (auto& p : Programs) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(3000)) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }
    // A null entry is a helper that was never started or whose start failed. Each helper is killed
    // at once, without a terminate request.
    for (auto* helper : {Tray.get(), OtherWindow.get(), WindowManager.get()}) {
        if (!helper) continue;
        helper->kill();
        helper->waitForFinished(2000);
    }
}

namespace {
// Returns null when the process does not start within five seconds; the QProcess is then destroyed
// with its unique_ptr. Only DISPLAY is changed in the copy of the base environment.
std::unique_ptr<QProcess> StartOnDisplay(const QString& display, const QString& program,
                                         const QStringList& args, const QProcessEnvironment& base) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = base;
    env.insert("DISPLAY", display);
    process->setProcessEnvironment(env);
    process->start(program, args);
    if (!process->waitForStarted(5000)) return nullptr;
    return process;
}
} // namespace

bool TDesktopSession::StartWindowManager() {
    // A configuration folder of its own: the user's openbox settings must not shape the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The window manager gets the wm subfolder of the session's config folder, apart from the
    // folder that Launch gives the programs under test.
    env.insert("XDG_CONFIG_HOME", ConfigHome() + "/wm");
    WindowManager = StartOnDisplay(Display(), "openbox", {"--sm-disable"}, env);
    if (!WindowManager) return false;
    // openbox counts as ready once xprop finds _NET_SUPPORTING_WM_CHECK on the root window, which
    // xprop prints with the text "window id". Until then xprop fails or prints no window id. The
    // wait has WaitUntil's default two-minute deadline.
    return WaitUntil([&] {
        QByteArray out;
        return RunOnDisplay(Display(), "xprop -root _NET_SUPPORTING_WM_CHECK", &out) == 0 &&
               out.contains("window id");
    });
}

bool TDesktopSession::StartOtherWindow() {
    // Openbox announces itself before it has finished starting, and a window that asks to be mapped
    // in between can be lost by it and stay unmapped (seen, most often with several sessions started
    // at once): the window is mapped again, and failing that the program is started again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The previous attempt's xclock is killed first, so that at most one runs and the search
        // below can only find the fresh one.
        if (OtherWindow) {
            OtherWindow->kill();
            OtherWindow->waitForFinished(2000);
        }
        OtherWindow = StartOnDisplay(Display(), "xclock", {"-geometry", "400x400+100+100"},
                                     QProcessEnvironment::systemEnvironment());
        if (!OtherWindow) return false;
        // Each outer poll waits up to five seconds for a visible xclock window. If none appears,
        // it asks xdotool to map the xclock windows it finds and reports false, so the outer
        // WaitUntil keeps retrying for up to 30 seconds. After that the program is started again,
        // for three attempts in all.
        const bool shown = WaitUntil(
            [&] {
                if (WaitUntil([&] { return Xdotool("search --onlyvisible --class xclock") == 0; }, 5000))
                    return true;
                Xdotool("search --class xclock windowmap");
                return false;
            },
            30000);
        if (shown) return true;
    }
    return false;
}

bool TDesktopSession::StartTray() {
    // Tray is assigned before the start, so even a failed start leaves a process object that the
    // destructor kills and waits on.
    Tray = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", Display());
    Tray->setProcessEnvironment(env);
    Tray->start("trayer", {"--edge", "bottom", "--align", "right", "--widthtype", "pixel", "--width", "200",
                           "--heighttype", "pixel", "--height", "32", "--SetDockType", "true"});
    if (!Tray->waitForStarted(5000)) return false;
    // Ready once any window with the class name trayer exists; unlike the xclock check, this
    // search does not require the window to be visible.
    return WaitUntil([&] { return Xdotool("search --classname trayer") == 0; });
}

bool TDesktopSession::SetScreenSize(int width, int height) {
    if (!SetDisplaySize(Display(), width, height)) return false;
    // SetDisplaySize returns as soon as xrandr accepts the mode. The screen's size is then polled
    // through Screenshot for up to ten seconds, so true means a screenshot already has the new
    // size.
    return WaitUntil([&] { return Screenshot().size() == QSize(width, height); }, 10000);
}

// The output is found and the mode name built from the plain xrandr listing. For 1280x720 the mode
// name is "1280x720"; when the output lacks it, the mode is created with --newmode and attached
// with --addmode before --output switches to it.
bool SetDisplaySize(const QString& display, int width, int height) {
    QByteArray listing;
    if (RunOnDisplay(display, "xrandr", &listing) != 0) return false;
    // Xvfb offers only the size it started with: the new one is added to its output as a mode first.
    QString output;
    // The leading space keeps " disconnected" lines from matching. When several outputs are
    // connected, the last one listed is used.
    for (const QByteArray& line : listing.split('\n'))
        if (line.contains(" connected")) output = QString::fromLatin1(line.left(line.indexOf(' ')));
    if (output.isEmpty()) return false;
    const QString mode = QString("%1x%2").arg(width).arg(height);
    // Modes are listed on indented lines that begin with the mode name. The three spaces before
    // the name and the space after it keep "800x600" from matching inside "1800x600".
    if (!listing.contains("   " + mode.toLatin1() + " ")) {
        // No timings matter to a virtual screen: only the visible size does.
        RunOnDisplay(display,
                     QString("xrandr --newmode %1 0 %2 0 0 0 %3 0 0 0").arg(mode).arg(width).arg(height));
        // The --newmode result is not checked; only a failed --addmode ends the call with false.
        if (RunOnDisplay(display, QString("xrandr --addmode %1 %2").arg(output, mode)) != 0) return false;
    }
    return RunOnDisplay(display, QString("xrandr --output %1 --mode %2").arg(output, mode)) == 0;
}

// Every program gets the session's config folder as both XDG_CONFIG_HOME and XDG_RUNTIME_DIR, the
// xcb platform plugin so it runs on this X server, and its output forwarded to the test's console.
// The process is kept in Programs whether or not it started within five seconds. The returned
// pointer stays valid until the session is destroyed, because the vector owns each QProcess
// through a unique_ptr and growing the vector moves only the pointers.
QProcess* TDesktopSession::Launch(const QString& program, const QStringList& args) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", Display());
    env.insert("XDG_CONFIG_HOME", ConfigHome());
    env.insert("XDG_RUNTIME_DIR", ConfigHome());
    env.insert("QT_QPA_PLATFORM", "xcb");
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The path is the build folder given at compile time by TAVELIN_BINARY_DIR joined with the
    // program's name.
    process->start(QString(TAVELIN_BINARY_DIR) + "/" + program, args);
    process->waitForStarted(5000);
    Programs.push_back(std::move(process));
    return Programs.back().get();
}

int TDesktopSession::Xdotool(const QString& args, QByteArray* output) const {
    return RunOnDisplay(Display(), "xdotool " + args, output);
}

// The title is anchored with ^ and $ so that xdotool's regular-expression name match finds only
// that exact title. The first id printed is taken. WaitUntil's result is not used: id stays 0
// unless a search succeeded with a parsable id, so id alone tells the outcome.
unsigned long TDesktopSession::WaitForWindow(const QString& title, int timeoutMs) const {
    unsigned long id = 0;
    WaitUntil(
        [&] {
            QByteArray out;
            if (Xdotool("search --onlyvisible --name '^" + title + "$'", &out) != 0) return false;
            // xdotool prints one decimal id per line. A first line that does not parse gives 0,
            // and the poll goes on.
            id = out.split('\n').first().trimmed().toULong();
            return id != 0;
        },
        timeoutMs);
    return id;
}

// True once the search fails; xdotool exits nonzero when no visible window with that exact title
// remains.
bool TDesktopSession::WaitForNoWindow(const QString& title, int timeoutMs) const {
    return WaitUntil([&] { return Xdotool("search --onlyvisible --name '^" + title + "$'") != 0; },
                     timeoutMs);
}

// Opens a fresh connection for each call and reads the whole root window as a ZPixmap image. Only
// a server with 32 bits per pixel gives a picture; any other depth, a failed open or a failed
// XGetImage yields a null QImage. Rows are copied one at a time because the X image's
// bytes_per_line can exceed width*4; for a 1920-pixel-wide screen each copy moves 7680 bytes.
QImage TDesktopSession::Screenshot() const {
    ::Display* display = XOpenDisplay(Display().toLocal8Bit().constData());
    if (!display) return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    QImage result;
    if (image && image->bits_per_pixel == 32) {
        result = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y)
            memcpy(result.scanLine(y), image->data + y * image->bytes_per_line, attributes.width * 4);
    }
    // XDestroyImage also frees the pixel data that Xlib allocated for XGetImage.
    if (image) XDestroyImage(image);
    XCloseDisplay(display);
    return result;
}

void TDesktopSession::PaintRoot(const QImage& picture) const {
    PaintRootWindow(Display(), picture);
}

// Converts the picture to RGB32 so that its 32-bit rows can be handed to XCreateImage without a
// copy. The picture is drawn into a server-side pixmap, which becomes the root's background, and
// XClearWindow makes the server repaint the root from it. XSync makes every request reach the
// server before the connection closes.
bool PaintRootWindow(const QString& displayName, const QImage& picture) {
    ::Display* display =
        XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.toLocal8Bit().constData());
    if (!display) return false;
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    // A pixmap as the root's background survives every expose, unlike pixels drawn on it.
    const Pixmap pixmap =
        XCreatePixmap(display, root, rgb.width(), rgb.height(), DefaultDepth(display, screen));
    XImage* image =
        XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap, 0,
                     const_cast<char*>(reinterpret_cast<const char*>(rgb.constBits())), rgb.width(),
                     rgb.height(), 32, rgb.bytesPerLine());
    const GC gc = XCreateGC(display, pixmap, 0, nullptr);
    XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, rgb.width(), rgb.height());
    XSetWindowBackgroundPixmap(display, root, pixmap);
    XClearWindow(display, root);
    XFreeGC(display, gc);
    // Without this XDestroyImage would free memory owned by the QImage rgb, which XCreateImage
    // only borrowed.
    image->data = nullptr; // the pixels belong to the QImage
    XDestroyImage(image);
    // The pixmap can be freed once it is set as the background; the root keeps showing it.
    XFreePixmap(display, pixmap);
    XSync(display, False);
    XCloseDisplay(display);
    return true;
}
