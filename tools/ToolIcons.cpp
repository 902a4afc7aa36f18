/*
 * Paints the 16-pixel tool and command images with QPainter. Image looks up the tool row for an
 * index. A tool row draws its own picture, on a pressed face when the index is that row's chosen
 * one. Any other index goes to DrawGlyph, which leaves unknown indexes transparent. ImageList
 * builds the whole list in index order. ColorSwatchIcon paints a framed swatch through the canvas
 * and then clears every pixel outside it.
 */
#include "tools/ToolIcons.h"

#include "tools/DrawTool.h"

#include "platform/canvas/Canvas.h"
#include "platform/widgets/IconPainting.h"

#include <QPainter>
#include <QPainterPath>

namespace ToolIcons {

namespace {

const QColor Ink(0, 0, 0);
const QColor Accent(0, 0, 160);
// A chosen tool sits in a pressed, lit square, as a button that is down.
const QColor ChosenFace(255, 236, 160);
const QColor ChosenFrame(128, 96, 0);

void DrawChosenFace(QPainter& p) {
    p.setPen(ChosenFrame);
    p.setBrush(ChosenFace);
    // With a 1-pixel pen, drawRect covers one pixel more than the width it is given, so IconSize -
    // 1 keeps the whole frame inside the 16 x 16 image, from 0 to 15.
    p.drawRect(0, 0, IconSize - 1, IconSize - 1);
}

void DrawLetter(QPainter& p, const QString& letters, bool bold, int pixelSize) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    p.setFont(font);
    p.setPen(Accent);
    // The text is centred in the whole square, so the letters must fit the pixel size they are
    // given.
    p.drawText(QRect(0, 0, IconSize, IconSize), Qt::AlignCenter, letters);
}

void DrawPenWidth(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Ink);
    // The bars are 1, 2 and 4 pixels high, thickening from top to bottom.
    p.drawRect(2, 3, 12, 1);
    p.drawRect(2, 6, 12, 2);
    p.drawRect(2, 10, 12, 4);
}

void DrawSwatch(QPainter& p) {
    p.setPen(Ink);
    p.setBrush(Ink);
    // An 11 x 11 rectangle drawn with the 1-pixel pen covers pixels 2 to 13, which leaves a
    // 2-pixel clear margin on each side.
    p.drawRect(2, 2, IconSize - 5, IconSize - 5);
}

void DrawArrow(QPainter& p, bool forward) {
    // A half circle with an arrow head: forward for redo, back for undo.
    p.save();
    // For undo, translating by the width and then flipping x maps each x to IconSize - x, which
    // mirrors the redo arrow about the vertical middle.
    if (!forward) {
        p.translate(IconSize, 0);
        p.scale(-1, 1);
    }
    p.setPen(QPen(Accent, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt angles are in sixteenths of a degree. Starting at 180 and sweeping -180 runs clockwise
    // over the top half, so the arc ends at its right end (12.5, 8.5), where the head is drawn.
    p.drawArc(QRectF(2.5, 4, 10, 9), 180 * 16, -180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    // The head hangs down from the arc's right end, centred on x = 12.5, so it points along the
    // direction of the sweep.
    p.drawPolygon(QPolygonF({QPointF(9.5, 8.5), QPointF(15.5, 8.5), QPointF(12.5, 12.5)}));
    p.restore();
}

// The pictures that belong to no tool.
void DrawGlyph(QPainter& p, int index) {
    switch (index) {
    case Redo:
        DrawArrow(p, true);
        break;
    case Undo:
        DrawArrow(p, false);
        break;
    case PenWidth:
        DrawPenWidth(p);
        break;
    case ColorSwatch:
        DrawSwatch(p);
        break;
    case Font:
        DrawLetter(p, QStringLiteral("Aa"), false, 10);
        break;
    // Any index that is not listed leaves the image transparent.
    default:
        break;
    }
}

} // namespace

void DrawFreeHand(QPainter& p) {
    QPainterPath path(QPointF(2, 12));
    path.cubicTo(QPointF(4, 2), QPointF(8, 14), QPointF(10, 6));
    path.cubicTo(QPointF(11, 3), QPointF(13, 4), QPointF(14, 3));
    p.setPen(QPen(Accent, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void DrawLine(QPainter& p) {
    p.setPen(QPen(Accent, 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

void DrawRectangle(QPainter& p) {
    p.setPen(QPen(Accent, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(2.5, 3.5, 11, 9));
}

void DrawEllipse(QPainter& p) {
    p.setPen(QPen(Accent, 1.4));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2, 3.5, 12, 9));
}

void DrawText(QPainter& p) {
    DrawLetter(p, QStringLiteral("A"), true, 13);
}

void DrawStamp(QPainter& p) {
    // A small framed picture: sky, sun and a hill.
    p.setPen(Ink);
    p.setBrush(QColor(200, 230, 255));
    p.drawRect(1, 2, 13, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(240, 200, 0));
    p.drawEllipse(QRectF(9, 4, 3.5, 3.5));
    p.setBrush(QColor(40, 150, 40));
    p.drawPolygon(QPolygonF({QPointF(2, 13), QPointF(6, 7), QPointF(10, 13)}));
}

QImage Image(int index) {
    QImage image = TransparentIcon(IconSize);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const TDrawToolRow* tool = DrawToolOfImage(index);
    // A tool row serves both its plain and its chosen index; only the chosen index gets the
    // pressed face.
    if (tool && tool->Chosen == index) {
        // The face is drawn without antialiasing so that its frame lands on whole pixels.
        // Antialiasing is turned back on for the picture.
        p.setRenderHint(QPainter::Antialiasing, false);
        DrawChosenFace(p);
        p.setRenderHint(QPainter::Antialiasing);
    }
    if (tool)
        tool->Picture(p);
    else
        DrawGlyph(p, index);
    return image;
}

QVector<QIcon> ImageList() {
    QVector<QIcon> list;
    list.reserve(Count);
    for (int i = 0; i < Count; ++i)
        list.append(QIcon(QPixmap::fromImage(Image(i))));
    return list;
}

} // namespace ToolIcons

QIcon ToolIcons::ColorSwatchIcon(TColor color) {
    constexpr int size = IconSize;
    QImage bitmap(size, size, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        Canvas canvas(bitmap);
        canvas.Pen.Color = clBlack;
        canvas.Pen.Width = 1;
        canvas.Brush.Style = TBrushStyle::bsSolid;
        canvas.Brush.Color = color;
        canvas.Rectangle(2, 2, size - 2, size - 2);
    }
    // Only the swatch itself is drawn: the border around it lets the menu show through.
    QImage icon = bitmap.convertToFormat(QImage::Format_ARGB32);
    // The swatch spans pixels 2 to 13, the same square as the canvas rectangle. Every pixel
    // outside it is set to fully transparent, including part of the black edge drawn at 2 to 14.
    const QRect swatch(2, 2, size - 4, size - 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (!swatch.contains(x, y)) icon.setPixel(x, y, qRgba(0, 0, 0, 0));
    return QIcon(QPixmap::fromImage(icon));
}
