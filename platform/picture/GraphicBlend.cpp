/*
 * Puts picture pixels on a canvas at natural size. CanvasPixels makes sure the canvas holds 32-bit
 * pixels, and VisibleRects trims the picture's area to the canvas and its clip region. BlendPixels
 * and CopyPixels then walk those rectangles row by row, finding each canvas position's picture
 * pixel by subtracting (x, y). Every pixel they write gets alpha 0xFF.
 */
#include "GraphicBlend.h"

#include "platform/canvas/Canvas.h"

namespace {

constexpr QRgb kOpaque = 0xFF000000u;
constexpr QRgb kColourBits = 0x00FFFFFFu;

// Example: source 255, dest 0, alpha 128 gives v = 32768, and (32768 + 128) >> 8 = 128, which
// matches 255 * 128 / 255.
inline uint32_t BlendChannel(uint32_t source, uint32_t dest, uint32_t alpha) {
    // Rounded division by 255, exact for every input.
    const uint32_t v = source * alpha + dest * (255 - alpha) + 128;
    return (v + (v >> 8)) >> 8;
}

} // namespace

QImage& CanvasPixels(Canvas& canvas) {
    QImage& image = canvas.Image();
    const QImage::Format f = image.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_RGB32);
    return image;
}

QVector<QRect> VisibleRects(Canvas& canvas, int x, int y, int width, int height) {
    QVector<QRect> result;
    const QRect dest = QRect(x, y, width, height) & canvas.Image().rect();
    if (dest.isEmpty()) return result;
    // With no clip region, the whole on-canvas rectangle is drawable.
    if (canvas.ClipRegion.isEmpty()) {
        result.append(dest);
        return result;
    }
    for (const QRect& r : canvas.ClipRegion) {
        const QRect part = r & dest;
        if (!part.isEmpty()) result.append(part);
    }
    return result;
}

void BlendPixels(Canvas& canvas, int x, int y, const QImage& argb) {
    QImage& target = CanvasPixels(canvas);
    for (const QRect& r : VisibleRects(canvas, x, y, argb.width(), argb.height())) {
        for (int row = r.top(); row <= r.bottom(); ++row) {
            // r lies within the picture's area placed at (x, y), so row - y and r.left() - x are
            // valid picture coordinates.
            const QRgb* src = reinterpret_cast<const QRgb*>(argb.constScanLine(row - y)) + (r.left() - x);
            QRgb* dst = reinterpret_cast<QRgb*>(target.scanLine(row)) + r.left();
            for (int i = 0; i < r.width(); ++i) {
                const QRgb s = src[i];
                const uint32_t a = qAlpha(s);
                if (a == 255) {
                    dst[i] = s | kOpaque;
                } else if (a == 0) {
                    dst[i] |= kOpaque;
                } else {
                    const QRgb d = dst[i];
                    dst[i] = qRgb(int(BlendChannel(qRed(s), qRed(d), a)),
                                  int(BlendChannel(qGreen(s), qGreen(d), a)),
                                  int(BlendChannel(qBlue(s), qBlue(d), a)));
                }
            }
        }
    }
}

void CopyPixels(Canvas& canvas, int x, int y, const QImage& rgb, bool useLeaveOut, QRgb leaveOut) {
    QImage& target = CanvasPixels(canvas);
    // Both sides are compared on colour bits only, so the alpha of the leave-out value and of the
    // source pixels is ignored.
    const QRgb skip = leaveOut & kColourBits;
    for (const QRect& r : VisibleRects(canvas, x, y, rgb.width(), rgb.height())) {
        for (int row = r.top(); row <= r.bottom(); ++row) {
            const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(row - y)) + (r.left() - x);
            QRgb* dst = reinterpret_cast<QRgb*>(target.scanLine(row)) + r.left();
            for (int i = 0; i < r.width(); ++i) {
                const QRgb s = src[i] & kColourBits;
                if (!useLeaveOut || s != skip) dst[i] = s | kOpaque;
            }
        }
    }
}
