#pragma once

class QPainter;
class QRect;

// The signs that Framory's tool pointers carry beside the arrow's tip, one for each tool with a
// pointer, drawn in black inside the given square.
namespace ToolPointerSigns {

void FreeHand(QPainter& p, const QRect& inner);
void Line(QPainter& p, const QRect& inner);
void Rectangle(QPainter& p, const QRect& inner);
void Ellipse(QPainter& p, const QRect& inner);
void Text(QPainter& p, const QRect& inner);
void ImageStamp(QPainter& p, const QRect& inner);

} // namespace ToolPointerSigns
