/*
 * Holds a cursor file as a fixed-size picture. LoadFromFile paints the cursor's first frame over a
 * white bitmap, and Draw or DrawOn put it on an image either through the cursor's own mask or as
 * that opaque bitmap, clipped to the target and region.
 */
#include "CurImg.h"

#include "CursorEntry.h"
#include "platform/canvas/Canvas.h"

TCursorImage::TCursorImage() : Bitmap(kCursorSize, kCursorSize, QImage::Format_RGB32) {
    Bitmap.fill(Qt::white); // a new bitmap of the class library starts white
}

void TCursorImage::LoadFromFile(const QString& fileName) {
    // Cursor and bitmap are reset first, so a failed load leaves an empty cursor over plain white
    // rather than the previous file.
    Cursor = TCursorFrame();
    Bitmap.fill(Qt::white);
    const std::unique_ptr<TCursorEntry> entry = TCursorEntry::FromFile(fileName);
    if (!entry) return;
    Cursor = entry->Frame(0);
    Cursor.DrawOn(Bitmap, 0, 0);
}

void TCursorImage::Draw(Canvas& canvas, int x, int y) const {
    DrawOn(canvas.Image(), x, y, canvas.ClipRegion);
}

void TCursorImage::DrawOn(QImage& target, int x, int y, const QRegion& clip) const {
    if (Transparent()) {
        Cursor.DrawOn(target, x, y, clip);
        return;
    }
    // The opaque copy writes 32-bit pixels directly, so targets of any other format are left
    // untouched.
    if (target.format() != QImage::Format_RGB32) return;
    for (int cy = 0; cy < kCursorSize; ++cy) {
        const int ty = y + cy;
        if (ty < 0 || ty >= target.height()) continue;
        const QRgb* src = reinterpret_cast<const QRgb*>(Bitmap.constScanLine(cy));
        QRgb* dst = reinterpret_cast<QRgb*>(target.scanLine(ty));
        for (int cx = 0; cx < kCursorSize; ++cx) {
            const int tx = x + cx;
            if (tx < 0 || tx >= target.width()) continue;
            if (!clip.isEmpty() && !clip.contains(QPoint(tx, ty))) continue;
            // The top byte is forced to full so every copied pixel is opaque.
            dst[tx] = src[cx] | 0xFF000000u;
        }
    }
}
