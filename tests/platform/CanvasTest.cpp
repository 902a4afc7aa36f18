/*
 * Tests Canvas drawing against exact pixel rules: the sixteen raster operations plus mode bytes
 * that name none, thin lines that leave out their last pixel, wide lines as round-capped bands,
 * rectangles and ellipses that stop short of their right and bottom edges, clipping, text, image
 * copies, and coordinates near the integer limits. Each test fills a QImage with a known colour,
 * draws on it through a Canvas, and reads the pixels back, either raw with alpha or through
 * Canvas::Pixel as a $00BBGGRR colour. Expected values come from reference lambdas or an exact
 * integer geometry check, not from stored images.
 */
#include "platform/canvas/Canvas.h"

#include <QSet>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// The alpha byte every RGB32 pixel must keep, whatever the drawing mode.
constexpr uint32_t kOpaque = 0xFF000000u;
// A background and a pen whose bits differ in every way the operations can tell apart.
constexpr uint32_t kBackground = 0xFF5A3C96u;
constexpr TColor kPenColor = 0x0F33CC; // $00BBGGRR: red CC, green 33, blue 0F
// Differs from the pen colour in every byte, so outline pixels and interior pixels cannot be
// mistaken for each other.
constexpr TColor kBrushColor = 0xA0F00A;

uint32_t Raw(const QImage& image, int x, int y) {
    // QImage::pixel returns the whole 32-bit value with alpha, unlike Canvas::Pixel.
    return image.pixel(x, y);
}

QImage Filled(int w, int h, uint32_t pixel) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(pixel);
    return image;
}

// The pixels that differ from the background, as points.
std::vector<QPoint> Changed(const QImage& image, uint32_t background) {
    // Points come out row by row and left to right, the order the tests sort their expected lists
    // into.
    std::vector<QPoint> points;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Raw(image, x, y) != background) points.push_back({x, y});
    return points;
}

struct ModeCase {
    uint8_t Mode;
    const char* Name;
    // Op works on whole 32-bit values, so ~ also flips the top byte; Expected masks that byte off.
    std::function<uint32_t(uint32_t pen, uint32_t dst)> Op;
};

// Each reference works on the pen's pixel and the destination pixel; in the low 24 bits the pen is
// 0xCC330F, so for R2_MASKPENNOT the result is 0xCC330F & ~0x5A3C96 = 0xCC330F & 0xA5C369 =
// 0x840309.
const std::vector<ModeCase> kModes = {
    {pmBlack, "R2_BLACK", [](uint32_t, uint32_t) { return 0u; }},
    {pmWhite, "R2_WHITE", [](uint32_t, uint32_t) { return 0xFFFFFFu; }},
    {pmNop, "R2_NOP", [](uint32_t, uint32_t d) { return d; }},
    {pmNot, "R2_NOT", [](uint32_t, uint32_t d) { return ~d; }},
    {pmCopy, "R2_COPYPEN", [](uint32_t p, uint32_t) { return p; }},
    {pmNotCopy, "R2_NOTCOPYPEN", [](uint32_t p, uint32_t) { return ~p; }},
    {pmMergePenNot, "R2_MERGEPENNOT", [](uint32_t p, uint32_t d) { return p | ~d; }},
    {pmMaskPenNot, "R2_MASKPENNOT", [](uint32_t p, uint32_t d) { return p & ~d; }},
    {pmMergeNotPen, "R2_MERGENOTPEN", [](uint32_t p, uint32_t d) { return ~p | d; }},
    {pmMaskNotPen, "R2_MASKNOTPEN", [](uint32_t p, uint32_t d) { return ~p & d; }},
    {pmMerge, "R2_MERGEPEN", [](uint32_t p, uint32_t d) { return p | d; }},
    {pmNotMerge, "R2_NOTMERGEPEN", [](uint32_t p, uint32_t d) { return ~(p | d); }},
    {pmMask, "R2_MASKPEN", [](uint32_t p, uint32_t d) { return p & d; }},
    {pmNotMask, "R2_NOTMASKPEN", [](uint32_t p, uint32_t d) { return ~(p & d); }},
    {pmXor, "R2_XORPEN", [](uint32_t p, uint32_t d) { return p ^ d; }},
    {pmNotXor, "R2_NOTXORPEN", [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
    // Bytes that name no operation copy.
    {16, "16", [](uint32_t p, uint32_t) { return p; }},
    {200, "200", [](uint32_t p, uint32_t) { return p; }},
    {255, "255", [](uint32_t p, uint32_t) { return p; }},
};

uint32_t Expected(const ModeCase& m, TColor color) {
    // The result is cut to 24 bits and then made opaque, so modes whose ~ clears the top byte,
    // such as R2_NOT, are still expected to give an opaque pixel.
    return (m.Op(ToPixel(color), kBackground) & 0x00FFFFFFu) | kOpaque;
}

} // namespace

TEST(Canvas, EveryPenModeOnEveryFigureKeepsTheAlphaByte) {
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(m.Name);
        QImage image = Filled(60, 20, kBackground);
        Canvas canvas(image);
        // Colour, width, style and mode, in that order.
        canvas.Pen = {kPenColor, 1, TPenStyle::psSolid, m.Mode};
        canvas.Brush = {kBrushColor, TBrushStyle::bsSolid};
        canvas.MoveTo(1, 1);
        // The line runs from x 1 to 8, but the pixel at 8 is left out, which the check on (8, 1)
        // relies on.
        canvas.LineTo(8, 1); // thin line
        canvas.Pen.Width = 5;
        canvas.MoveTo(3, 8);
        // Width 5 around y 8 covers rows 6 to 10, so (7, 10) lies on its bottom row.
        canvas.LineTo(12, 8); // wide line
        canvas.Pen.Width = 1;
        // The outline uses the pen and the inside uses the brush; (30, 12) lies just outside.
        canvas.Rectangle(20, 2, 30, 12);
        canvas.FillRegion(QRegion(40, 2, 5, 5));

        EXPECT_EQ(Raw(image, 4, 1), Expected(m, kPenColor));
        EXPECT_EQ(Raw(image, 8, 1), kBackground) << "last pixel of the line";
        EXPECT_EQ(Raw(image, 7, 10), Expected(m, kPenColor)) << "wide line";
        EXPECT_EQ(Raw(image, 20, 2), Expected(m, kPenColor)) << "outline";
        EXPECT_EQ(Raw(image, 25, 7), Expected(m, kBrushColor)) << "interior";
        EXPECT_EQ(Raw(image, 30, 12), kBackground) << "right and bottom edge";
        EXPECT_EQ(Raw(image, 42, 4), Expected(m, kBrushColor)) << "region";
        // Every pixel, drawn or not, must still be opaque.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(Raw(image, x, y) & kOpaque, kOpaque) << x << "," << y;
    }
}

TEST(Canvas, XorFiguresDrawnTwiceLeaveNoTrace) {
    // Each pixel of a figure is reached once: overlapping parts would cancel out in the first pass.
    const QImage original = Filled(80, 60, kBackground);
    QImage image = original;
    Canvas canvas(image);
    canvas.Pen = {kPenColor, 7, TPenStyle::psSolid, pmXor};
    canvas.Brush = {kBrushColor, TBrushStyle::bsSolid};
    const QPoint zigzag[] = {{5, 5}, {30, 40}, {45, 8}, {70, 50}};
    // XOR undoes itself, so after the second pass every pixel is the background again.
    for (int pass = 0; pass < 2; ++pass) {
        canvas.Rectangle(10, 10, 40, 30);
        canvas.Ellipse(35, 20, 75, 55);
        canvas.Polyline(zigzag, 4);
        // (30, 40) is a zigzag vertex where two wide segments overlap; it must be XORed once, not
        // twice.
        if (pass == 0) {
            // Inside the wide polyline's joint the pen shows, not the background.
            EXPECT_EQ(Raw(image, 30, 40), (ToPixel(kPenColor) ^ kBackground) | kOpaque);
            EXPECT_NE(image, original);
        }
    }
    EXPECT_EQ(image, original);
}

TEST(Canvas, ThinLineLeavesOutItsLastPixelInEveryDirection) {
    struct Case {
        int Dx, Dy;
    } directions[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    // All eight compass directions, each line six steps long.
    for (const Case& d : directions) {
        SCOPED_TRACE(testing::Message() << d.Dx << "," << d.Dy);
        QImage image = Filled(21, 21, 0xFFFFFFFFu);
        Canvas canvas(image);
        canvas.MoveTo(10, 10);
        canvas.LineTo(10 + 6 * d.Dx, 10 + 6 * d.Dy);
        std::vector<QPoint> expected;
        // The expected pixels are the start and the next five steps; for direction (1, 1) they run
        // from (10, 10) to (15, 15), and the end point (16, 16) stays white.
        for (int k = 0; k < 6; ++k)
            expected.push_back({10 + k * d.Dx, 10 + k * d.Dy});
        std::vector<QPoint> got = Changed(image, 0xFFFFFFFFu);
        // Sorted by row and then column, to match the order Changed produces.
        std::sort(expected.begin(), expected.end(),
                  [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
        EXPECT_EQ(got, expected);
        // The pen still moves to the end point even though that pixel is not drawn.
        EXPECT_EQ(canvas.PenPos(), QPoint(10 + 6 * d.Dx, 10 + 6 * d.Dy));
    }
}

TEST(Canvas, ThinLinePixelsFollowTheDiamondRule) {
    // Halfway between two pixels the upper (or left) one is lit, whichever way the line runs.
    struct Case {
        QPoint From, To;
        std::vector<QPoint> Pixels;
    } cases[] = {
        {{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{4, 2}, {0, 0}, {{3, 1}, {4, 2}, {1, 0}, {2, 1}}},
        {{0, 0}, {2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {{1, 1}, {10, 4}, {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 3}, {9, 4}}},
        {{3, 3}, {3, 3}, {}},
    };
    // The second case runs the first one backwards: the left-out end moves from (4, 2) to (0, 0),
    // but the tie pixels (1, 0) and (2, 1) stay the same; a zero-length line draws nothing.
    for (const Case& c : cases) {
        QImage image = Filled(12, 6, 0xFFFFFFFFu);
        Canvas canvas(image);
        canvas.Pen.Width = 0; // a zero width is the one-pixel pen too
        canvas.MoveTo(c.From.x(), c.From.y());
        canvas.LineTo(c.To.x(), c.To.y());
        std::vector<QPoint> expected = c.Pixels;
        std::sort(expected.begin(), expected.end(),
                  [](QPoint a, QPoint b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
        EXPECT_EQ(Changed(image, 0xFFFFFFFFu), expected)
            << c.From.x() << "," << c.From.y() << " to " << c.To.x() << "," << c.To.y();
    }
}

TEST(Canvas, WideLineHasRoundCapsOverBothEnds) {
    QImage image = Filled(30, 20, 0xFFFFFFFFu);
    Canvas canvas(image);
    canvas.Pen.Width = 5;
    canvas.MoveTo(5, 10);
    canvas.LineTo(20, 10);
    // Five rows centred on the line; each cap reaches two pixels past its end point, rounded off.
    EXPECT_EQ(canvas.Pixel(3, 10), clBlack);
    EXPECT_EQ(canvas.Pixel(22, 10), clBlack);
    // (23, 10) is three pixels past the end, beyond the cap's radius of 2.5.
    EXPECT_EQ(canvas.Pixel(23, 10), clWhite);
    EXPECT_EQ(canvas.Pixel(12, 8), clBlack);
    EXPECT_EQ(canvas.Pixel(12, 12), clBlack);
    EXPECT_EQ(canvas.Pixel(12, 13), clWhite);
    EXPECT_EQ(canvas.Pixel(3, 8), clWhite) << "corner of a square cap";
    // A zero-length wide line is a round dot.
    canvas.MoveTo(25, 3);
    canvas.LineTo(25, 3);
    EXPECT_EQ(canvas.Pixel(25, 3), clBlack);
}

// Whether the centre of pixel (x, y) lies within width / 2 of the line, in exact integers; an even
// width's centre line runs half a pixel up and to the left.
bool WithinPen(int x, int y, QPoint a, QPoint b, int width) {
    // All values are doubled so that half-pixel offsets stay integers; s shifts an even width's
    // line by half a pixel.
    const int64_t s = width % 2 == 0 ? 1 : 0;
    const int64_t ax = 2 * a.x() - s, ay = 2 * a.y() - s, dx = 2 * (b.x() - a.x()), dy = 2 * (b.y() - a.y());
    const int64_t px = 2 * x - ax, py = 2 * y - ay, r2 = int64_t(width) * width;
    const int64_t len2 = dx * dx + dy * dy, t = px * dx + py * dy;
    // Before the start, or for a single point, the distance to the start decides; for width 5 from
    // (5, 10), pixel (3, 10) gives px = -4 and 16 <= 25, so it is covered.
    if (len2 == 0 || t <= 0) return px * px + py * py <= r2;
    // Past the end, the distance to the end point decides; together with the line above this gives
    // the round caps.
    if (t >= len2) return (px - dx) * (px - dx) + (py - dy) * (py - dy) <= r2;
    const int64_t cross = px * dy - py * dx;
    // Between the ends, the squared perpendicular distance is cross² / len2; both sides are
    // multiplied by len2 so the comparison stays in integers.
    return cross * cross <= r2 * len2;
}

TEST(Canvas, WideLineCoversExactlyThePixelsWithinHalfItsWidth) {
    std::mt19937 rng(11);
    auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // 300 random lines whose ends may fall outside the 40x40 image, with widths 2 to 13, checked
    // pixel by pixel against WithinPen.
    for (int round = 0; round < 300; ++round) {
        const QPoint a(coord(-5, 45), coord(-5, 45)), b(coord(-5, 45), coord(-5, 45));
        const int width = coord(2, 13);
        QImage image = Filled(40, 40, 0xFFFFFFFFu);
        Canvas canvas(image);
        canvas.Pen.Width = width;
        canvas.MoveTo(a.x(), a.y());
        canvas.LineTo(b.x(), b.y());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(canvas.Pixel(x, y) == clBlack, WithinPen(x, y, a, b, width))
                    << "pixel " << x << "," << y << " line " << a.x() << "," << a.y() << " to " << b.x()
                    << "," << b.y() << " width " << width;
    }
}

TEST(Canvas, RectangleAndEllipseLeaveOutRightAndBottomEdges) {
    // The same square given with its corners in three orders; each order must give the same
    // pixels.
    for (const QRect corners : {QRect(QPoint(0, 0), QPoint(10, 10)), QRect(QPoint(10, 10), QPoint(0, 0)),
                                QRect(QPoint(10, 0), QPoint(0, 10))}) {
        QImage image = Filled(14, 14, 0xFFFFFFFFu);
        Canvas canvas(image);
        canvas.Brush = {clRed, TBrushStyle::bsSolid};
        canvas.Rectangle(corners.left(), corners.top(), corners.right(), corners.bottom());
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(canvas.Pixel(i, 0), clBlack);
            EXPECT_EQ(canvas.Pixel(i, 9), clBlack);
            EXPECT_EQ(canvas.Pixel(0, i), clBlack);
            EXPECT_EQ(canvas.Pixel(9, i), clBlack);
            // Column 10 and row 10, the given right and bottom edges, stay unpainted.
            EXPECT_EQ(canvas.Pixel(i, 10), clWhite);
            EXPECT_EQ(canvas.Pixel(10, i), clWhite);
        }
        EXPECT_EQ(canvas.Pixel(5, 5), clRed);

        QImage round = Filled(14, 14, 0xFFFFFFFFu);
        Canvas roundCanvas(round);
        roundCanvas.Ellipse(corners.left(), corners.top(), corners.right(), corners.bottom());
        QRect box;
        // The box around the ellipse's painted pixels must also end at 9.
        for (const QPoint& p : Changed(round, 0xFFFFFFFFu))
            box |= QRect(p, QSize(1, 1));
        EXPECT_EQ(box, QRect(0, 0, 10, 10));
    }
}

TEST(Canvas, EllipseWithThinPenCoversItsRegionExactly) {
    for (const QRect box : {QRect(3, 4, 17, 9), QRect(2, 2, 1, 6), QRect(5, 5, 20, 20), QRect(1, 1, 2, 2)}) {
        SCOPED_TRACE(testing::Message()
                     << box.x() << "," << box.y() << " " << box.width() << "x" << box.height());
        QImage image = Filled(30, 30, 0xFFFFFFFFu);
        Canvas canvas(image);
        canvas.Brush = {clRed, TBrushStyle::bsSolid};
        // The box is given as position plus size, so its right and bottom edges are one past the
        // last pixel.
        canvas.Ellipse(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
        const QRegion region =
            EllipticRegion(box.left(), box.top(), box.left() + box.width(), box.top() + box.height());
        bool outlineSeen = false;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                // Every pixel that is not white, whether outline or fill, must lie in the
                // EllipticRegion of the same corners, and every pixel of that region must be
                // painted.
                ASSERT_EQ(canvas.Pixel(x, y) != clWhite, region.contains(QPoint(x, y))) << x << "," << y;
                // Mirror symmetry about the box's centre.
                const int mx = 2 * box.left() + box.width() - 1 - x;
                if (mx >= 0 && mx < 30) {
                    ASSERT_EQ(canvas.Pixel(x, y), canvas.Pixel(mx, y));
                }
                outlineSeen |= canvas.Pixel(x, y) == clBlack;
            }
        EXPECT_TRUE(outlineSeen);
    }
}

TEST(Canvas, ClearBrushDrawsOutlinesOnlyAndClearPenInteriorsOnly) {
    QImage image = Filled(30, 16, 0xFFFFFFFFu);
    Canvas canvas(image);
    // With a clear brush only the outline is drawn: (1, 1) turns black, while the insides of both
    // figures stay white.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Rectangle(1, 1, 11, 11);
    canvas.Ellipse(15, 1, 29, 15);
    EXPECT_EQ(canvas.Pixel(1, 1), clBlack);
    EXPECT_EQ(canvas.Pixel(5, 5), clWhite);
    EXPECT_EQ(canvas.Pixel(22, 8), clWhite);

    QImage solid = Filled(12, 12, 0xFFFFFFFFu);
    Canvas noPen(solid);
    noPen.Pen.Style = TPenStyle::psClear;
    noPen.Brush = {clRed, TBrushStyle::bsSolid};
    noPen.Rectangle(0, 0, 10, 10);
    QRect box;
    for (const QPoint& p : Changed(solid, 0xFFFFFFFFu))
        box |= QRect(p, QSize(1, 1));
    // Without a pen the fill covers only columns and rows 0 to 8, one pixel short of where an
    // outline would reach.
    EXPECT_EQ(box, QRect(0, 0, 9, 9));
    EXPECT_EQ(noPen.Pixel(0, 0), clRed);
}

TEST(Canvas, DottedPenDrawsDotsAndErasesItselfInNotXor) {
    QImage image = Filled(40, 30, kBackground);
    const QImage original = image;
    Canvas canvas(image);
    // With a black pen pmNotXor gives ~(0 ^ d) = ~d, so drawing the same pixels twice restores
    // them.
    canvas.Pen = {clBlack, 1, TPenStyle::psDot, pmNotXor};
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.MoveTo(0, 0);
    canvas.LineTo(14, 0);
    std::string pattern;
    for (int x = 0; x < 15; ++x)
        pattern += Raw(image, x, 0) == kBackground ? '.' : '#';
    // Three dots on and three off from the start; the end point at 14 is left out.
    EXPECT_EQ(pattern, "###...###...##.");

    image = original;
    for (int pass = 0; pass < 2; ++pass) {
        canvas.Rectangle(2, 3, 30, 25);
        canvas.Ellipse(5, 5, 38, 29);
        canvas.MoveTo(1, 28);
        canvas.LineTo(39, 1);
        if (pass == 0) {
            EXPECT_NE(image, original);
        }
    }
    EXPECT_EQ(image, original);
}

TEST(Canvas, ClipRegionLimitsEveryKindOfDrawing) {
    QImage image = Filled(40, 40, 0xFFFFFFFFu);
    Canvas canvas(image);
    // Two squares of 100 and 25 pixels; the red fill over the whole canvas changes every pixel of
    // them, so the count below must equal the clip's area.
    canvas.ClipRegion = QRegion(10, 10, 10, 10).united(QRegion(25, 25, 5, 5));
    canvas.Pen.Width = 3;
    canvas.Brush = {clRed, TBrushStyle::bsSolid};
    canvas.MoveTo(0, 0);
    canvas.LineTo(39, 39);
    canvas.Rectangle(0, 0, 40, 40);
    canvas.FillRegion(QRegion(0, 0, 40, 40));
    canvas.TextOut(0, 12, "Wide text here");
    // The 20x20 source is stretched over the whole canvas, so it too reaches every pixel of the
    // clip.
    canvas.CopyRect(QRect(0, 0, 40, 40), Filled(20, 20, 0xFF00FF00u), QRect(0, 0, 20, 20));
    int inside = 0;
    for (const QPoint& p : Changed(image, 0xFFFFFFFFu)) {
        EXPECT_TRUE(canvas.ClipRegion.contains(p)) << p.x() << "," << p.y();
        ++inside;
    }
    EXPECT_EQ(inside, 125);
}

TEST(Canvas, OpaqueTextFillsItsCellsAndTransparentTextLeavesThem) {
    QImage image = Filled(200, 40, 0xFFFFFFFFu);
    Canvas canvas(image);
    canvas.Font.Name = "Arial";
    canvas.Font.Size = 14;
    canvas.Font.Color = clBlue;
    canvas.Brush.Color = clSilver;
    // The height comes from the font alone and does not depend on the string, not even when it is
    // empty.
    const int w = canvas.TextWidth("Wagon"), h = canvas.TextHeight("My");
    EXPECT_EQ(h, canvas.TextHeight(""));
    ASSERT_GT(w, 20);
    ASSERT_GT(h, 15);

    // Opaque mode fills each character cell with the brush colour under glyphs drawn in the font
    // colour.
    canvas.BkMode = TBkMode::Opaque;
    canvas.TextOut(10, 5, "Wagon");
    QSet<TColor> colours;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            // The cell spans w by h from the text's origin.
            const bool cell = x >= 10 && x < 10 + w && y >= 5 && y < 5 + h;
            if (cell) {
                colours.insert(canvas.Pixel(x, y));
            } else {
                ASSERT_EQ(canvas.Pixel(x, y), clWhite) << x << "," << y;
            }
        }
    EXPECT_EQ(colours, (QSet<TColor>{clSilver, clBlue})) << "no antialiased shades";

    image.fill(0xFFFFFFFFu);
    canvas.BkMode = TBkMode::Transparent;
    canvas.TextOut(10, 5, "Wagon");
    QSet<TColor> plain;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            plain.insert(canvas.Pixel(x, y));
    // Transparent text leaves the background as it is and adds only the font colour.
    EXPECT_EQ(plain, (QSet<TColor>{clWhite, clBlue}));
}

TEST(Canvas, CopyAndStretchMoveColourValues) {
    QImage source = Filled(4, 2, 0xFF000000u);
    source.setPixel(1, 0, 0xFF112233u);
    QImage image = Filled(10, 10, 0xFFFFFFFFu);
    Canvas canvas(image);
    // Stretching the 4x2 source to 8x4 turns source pixel (1, 0) into the 2x2 block at columns 2
    // to 3 and rows 0 to 1; column 8 lies outside the target and stays white.
    canvas.StretchDraw(QRect(0, 0, 8, 4), source);
    EXPECT_EQ(Raw(image, 2, 0), 0xFF112233u);
    EXPECT_EQ(Raw(image, 3, 1), 0xFF112233u);
    EXPECT_EQ(Raw(image, 4, 0), 0xFF000000u);
    EXPECT_EQ(Raw(image, 8, 0), 0xFFFFFFFFu);

    // From the canvas's own image, overlapping, and partly outside it.
    canvas.CopyRect(QRect(1, 0, 4, 2), image, QRect(0, 0, 4, 2));
    // Within the same image the copy moves one to the right; (3, 0) and (4, 0) must hold the
    // pre-copy (2, 0) and (3, 0), so the source is read before it is overwritten.
    EXPECT_EQ(Raw(image, 3, 0), 0xFF112233u);
    EXPECT_EQ(Raw(image, 4, 0), 0xFF112233u);
    // Two columns fall left of the image and the rows past the 4x2 source add nothing; source (2,
    // 0) and (2, 1) land at (0, 8) and (0, 9).
    canvas.CopyRect(QRect(-2, 8, 4, 4), source, QRect(0, 0, 4, 4));
    EXPECT_EQ(Raw(image, 0, 8), 0xFF000000u);
    EXPECT_EQ(Raw(image, 0, 9), 0xFF000000u);

    // An image with an alpha channel still lands opaque.
    QImage translucent(2, 2, QImage::Format_ARGB32);
    // Alpha 0x80 is half transparent.
    translucent.fill(0x80FF0000u);
    canvas.CopyRect(QRect(6, 6, 2, 2), translucent, translucent.rect());
    EXPECT_EQ(Raw(image, 6, 6) & kOpaque, kOpaque);
    canvas.DrawImage(8, 8, translucent);
    EXPECT_EQ(Raw(image, 8, 8) & kOpaque, kOpaque);
}

TEST(Canvas, PixelOutsideTheImageAnswersInvalid) {
    QImage image = Filled(3, 3, 0xFF102030u);
    Canvas canvas(image);
    // Pixel answers $00BBGGRR: the raw 0x102030 has red 10, green 20 and blue 30, and reads back
    // as 0x302010.
    EXPECT_EQ(canvas.Pixel(1, 1), 0x302010u);
    // Outside the image the answer is 0xFFFFFFFF, which a $00BBGGRR colour cannot be because its
    // top byte is 00.
    EXPECT_EQ(canvas.Pixel(-1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.Pixel(3, 0), 0xFFFFFFFFu);
}

TEST(Canvas, WildCoordinatesAndWidthsDrawSafely) {
    QImage image = Filled(50, 50, 0xFFFFFFFFu);
    Canvas canvas(image);
    canvas.Brush = {clRed, TBrushStyle::bsSolid};
    canvas.MoveTo(INT_MIN, INT_MAX);
    canvas.LineTo(25, 25);
    canvas.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    canvas.FillRegion(EllipticRegion(INT_MIN, 0, 10, 10));
    EXPECT_TRUE(Changed(image, 0xFFFFFFFFu).empty()) << "beyond the device space nothing is drawn";

    // Far outside the image but within the device space: only the visible part is worked out.
    canvas.Pen.Width = INT_MAX;
    canvas.MoveTo(-100000000, 25);
    canvas.LineTo(100000000, 25);
    EXPECT_EQ(canvas.Pixel(0, 0), clBlack);
    canvas.Pen.Width = 1;
    // An ellipse far larger than the image covers all of it with the brush.
    canvas.Ellipse(-100000000, -100000000, 100000000, 100000000);
    EXPECT_EQ(canvas.Pixel(25, 25), clRed);
    canvas.MoveTo(-100000000, -99999999);
    // Only the slice crossing the 50x50 image is drawn, and (25, 26) lies on y = x + 1.
    canvas.LineTo(100000000, 100000001); // y = x + 1
    EXPECT_EQ(canvas.Pixel(25, 26), clBlack);
}
