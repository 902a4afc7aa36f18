#include "ToolCursors.h"

#include "cursors/BuiltInCursors.h"
#include "tools/DrawTool.h"

#include <QPainter>

namespace {

// The tool's sign in the free lower-right quarter of the pointer, in black on a white ground so
// that it shows over any frame.
void DrawToolSign(QImage& image, const TDrawToolRow& row) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect box(15, 15, 16, 16);
    p.fillRect(box, Qt::white);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(box.adjusted(0, 0, -1, -1));
    p.setBrush(Qt::NoBrush);
    row.PointerSign(p, box.adjusted(3, 3, -4, -4));
}

} // namespace

// The table's rows hold constants only, so they are ready before this is counted.
const int ToolCursorCount = ToolPointerCount();

std::unique_ptr<TCursorEntry> LoadEditorCursorResource(const QString& name) {
    for (const TDrawToolRow& row : DrawTools) {
        if (!row.PointerSign) continue;
        if (name.compare(QStringLiteral("CURSOR%1").arg(row.Tool + 1), Qt::CaseInsensitive) != 0) continue;
        TCursorFrame frame = DefaultArrowFrame();
        DrawToolSign(frame.Image, row);
        return std::make_unique<TCursorEntry>(std::move(frame));
    }
    return nullptr;
}
