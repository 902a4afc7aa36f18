/*
 * Draws small tool signs inside a given square. Each sign is placed from the square's edges, so it
 * follows the square's size. The painter's pen comes from the caller. Only the stamp sign fills
 * with a colour of its own, black.
 */
#include "tools/ToolPointerSigns.h"

#include <QPainter>

namespace ToolPointerSigns {

void FreeHand(QPainter& p, const QRect& inner) {
    // A wave.
    p.drawLine(inner.left(), inner.bottom(), inner.left() + 3, inner.top() + 3);
    // The three strokes zigzag from the bottom-left corner to the top-right corner.
    p.drawLine(inner.left() + 3, inner.top() + 3, inner.left() + 6, inner.bottom() - 2);
    p.drawLine(inner.left() + 6, inner.bottom() - 2, inner.right(), inner.top());
}

void Line(QPainter& p, const QRect& inner) {
    p.drawLine(inner.bottomLeft(), inner.topRight());
}

void Rectangle(QPainter& p, const QRect& inner) {
    // Insetting by one pixel at the top and bottom makes the shape wider than it is tall.
    p.drawRect(inner.adjusted(0, 1, 0, -1));
}

void Ellipse(QPainter& p, const QRect& inner) {
    p.drawEllipse(inner.adjusted(0, 1, 0, -1));
}

void Text(QPainter& p, const QRect& inner) {
    // A capital T.
    p.drawLine(inner.left(), inner.top(), inner.right(), inner.top());
    p.drawLine(inner.center().x(), inner.top(), inner.center().x(), inner.bottom());
}

void ImageStamp(QPainter& p, const QRect& inner) {
    // A filled block on a base.
    p.fillRect(inner.left() + 2, inner.top(), inner.width() - 4, inner.height() - 3, Qt::black);
    p.drawLine(inner.left(), inner.bottom(), inner.right(), inner.bottom());
}

} // namespace ToolPointerSigns
