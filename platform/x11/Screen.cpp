/*
 * Reports the primary screen's rectangle in device pixels and the bits the X server stores for
 * each pixel, falling back to Qt's screen information when there is no screen or no X connection.
 */
#include "Screen.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <QScreen>
#include <X11/Xlib.h>

QRect ScreenRect() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the result is a fixed 1920 x 1080 at the origin.
    if (!screen) return QRect(0, 0, 1920, 1080);
    const qreal ratio = screen->devicePixelRatio();
    const QRect g = screen->geometry();
    // Qt gives the geometry in logical pixels; scaling by the ratio and rounding gives device
    // pixels, so 1280 x 720 at a ratio of 1.5 becomes 1920 x 1080.
    return QRect(qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio),
                 qRound(g.height() * ratio));
}

int ScreenBitsPerPixel(const QByteArray& displayName) {
    X11Connection x(displayName);
    if (x.IsOpen()) {
        Display* display = x.Display();
        const int depth = DefaultDepth(display, DefaultScreen(display));
        int count = 0;
        int bits = depth;
        // The pixmap format whose depth matches the default depth gives the storage size; without
        // a match the depth itself is returned.
        if (XPixmapFormatValues* formats = XListPixmapFormats(display, &count)) {
            for (int i = 0; i < count; ++i)
                if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
            XFree(formats);
        }
        return bits;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 32;
}
