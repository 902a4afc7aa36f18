/*
 * Measures how closely a decoded frame matches what the screen showed. MatchContent walks each
 * content pixel at its frame position, skips the LeftOut rectangles, and keeps counts and the
 * largest channel difference. PointerShownAt lays each opaque pointer pixel over the content below
 * it. It then asks whether the frame is nearer that mix than the plain content. CircleShare draws
 * the click circle into a scratch image to learn which pixels belong to it, then counts how many
 * of them show a colour. PointerAndCircleBox gives the rectangle that callers leave out of
 * MatchContent.
 */
#include "FrameChecks.h"

#include "platform/x11/PointerOverlay.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Pointer pixels count as telling apart from the content when a channel differs by this much.
constexpr int ClearDifference = 96;
// A circle pixel counts as the circle's colour when each channel lies this near to it.
constexpr int CircleTolerance = 64;

// Largest of the three channel differences, with alpha ignored: (10,200,50) against (20,190,80)
// gives 30.
int ChannelDistance(QRgb a, QRgb b) {
    return std::max(
        {std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

bool Inside(const QImage& image, QPoint p) {
    return p.x() >= 0 && p.y() >= 0 && p.x() < image.width() && p.y() < image.height();
}

// The pointer's pixel over a background pixel, as DrawPointer composes it (premultiplied).
QRgb Over(QRgb pointer, QRgb background) {
    const int a = qAlpha(pointer);
    // Premultiplied over: with alpha 255 the result is the pointer's own colour; with alpha 128,
    // pointer 100 over background 200 gives 100 + 200*127/255 = 199.
    auto mix = [&](int p, int b) { return p + b * (255 - a) / 255; };
    return qRgb(mix(qRed(pointer), qRed(background)), mix(qGreen(pointer), qGreen(background)),
                mix(qBlue(pointer), qBlue(background)));
}

} // namespace

TContentMatch MatchContent(const QImage& frame, const QImage& content, const TContentPlacement& placement) {
    TContentMatch match;
    for (int y = 0; y < content.height(); ++y)
        for (int x = 0; x < content.width(); ++x) {
            const QPoint at = placement.At + QPoint(x, y);
            if (std::any_of(placement.LeftOut.begin(), placement.LeftOut.end(),
                            [&](const QRect& r) { return r.contains(at); }))
                continue;
            ++match.Compared;
            const int distance =
                Inside(frame, at) ? ChannelDistance(frame.pixel(at), content.pixel(x, y)) : 256;
            match.Largest = std::max(match.Largest, distance);
            // The post-increment makes FirstWrong hold only the first wrong pixel in row order.
            if (distance > ChannelTolerance && match.Wrong++ == 0) match.FirstWrong = at;
        }
    return match;
}

QRect PointerAndCircleBox(QPoint pos, const PointerImage& pointer) {
    const QRect circle(pos.x() - ClickCircleRadius, pos.y() - ClickCircleRadius, 2 * ClickCircleRadius,
                       2 * ClickCircleRadius);
    // The picture's top-left lies at pos minus the hot spot.
    const QRect picture(pos - pointer.HotSpot, pointer.Image.size());
    // The codec's 4 x 4 blocks may spread either a little further.
    return circle.united(picture).adjusted(-4, -4, 4, 4);
}

bool PointerShownAt(const QImage& frame, QPoint pos, const PointerImage& pointer, const QImage& content,
                    QPoint contentAt) {
    int telling = 0, shown = 0;
    const QImage& image = pointer.Image;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Only fully opaque pixels are judged, because partly transparent edge pixels mix with
            // the content.
            if (qAlpha(p) != 255) continue;
            const QPoint at = pos - pointer.HotSpot + QPoint(x, y);
            const QPoint inContent = at - contentAt;
            // Without both a frame pixel and a content pixel there is nothing to compare.
            if (!Inside(frame, at) || !Inside(content, inContent)) continue;
            const QRgb below = content.pixel(inContent);
            const QRgb expected = Over(p, below);
            // Pointer pixels close to the content below could not show which of the two the frame
            // holds.
            if (ChannelDistance(expected, below) < ClearDifference) continue;
            ++telling;
            const QRgb got = frame.pixel(at);
            if (ChannelDistance(got, expected) < ChannelDistance(got, below)) ++shown;
        }
    // At least four in five, in integers: telling 10 needs shown 8 (40 >= 40), while 7 gives 35
    // and fails. No telling pixel at all means not shown.
    return telling > 0 && shown * 5 >= telling * 4;
}

double CircleShare(const QImage& frame, QPoint pos, const PointerImage& pointer, QRgb colour) {
    QImage ring(frame.size(), QImage::Format_RGB32);
    ring.fill(Qt::black);
    DrawClickCircle(ring, pos, clWhite); // white marks the circle's pixels
    const QRect picture(pos - pointer.HotSpot, pointer.Image.size());
    int pixels = 0, coloured = 0;
    const QRect box = QRect(pos.x() - ClickCircleRadius, pos.y() - ClickCircleRadius, 2 * ClickCircleRadius,
                            2 * ClickCircleRadius)
                          .intersected(frame.rect());
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            // A Format_RGB32 image reads back white as 0xFFFFFFFF, so this keeps only pixels
            // painted fully white.
            if (ring.pixel(x, y) != 0xFFFFFFFFu) continue;
            if (picture.contains(x, y)) {
                const QRgb p = pointer.Image.pixel(QPoint(x, y) - picture.topLeft());
                // Circle pixels under any non-transparent pointer pixel are left out of both
                // counts.
                if (qAlpha(p) != 0) continue;
            }
            ++pixels;
            if (ChannelDistance(frame.pixel(x, y), colour) <= CircleTolerance) ++coloured;
        }
    // Zero when no circle pixel is left to count, rather than dividing by zero.
    return pixels ? double(coloured) / pixels : 0.0;
}
