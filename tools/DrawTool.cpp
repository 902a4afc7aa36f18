// The one table of the drawing tools.
#include "tools/DrawTool.h"

#include "tools/StepTools.h"
#include "tools/ToolIcons.h"
#include "tools/ToolPointerSigns.h"

#include <iterator>

namespace {

// Each instantiation is a plain function, so a constexpr row can point at it; each call builds a
// new tool object, one per drag.
template <class TTool> std::unique_ptr<TStepTool> MakeStepTool() {
    return std::make_unique<TTool>();
}

} // namespace

// The bound is DrawToolCount, from the declaration: a row too many does not compile, and a tool without
// a row leaves a blank row at the end, which the check below finds.
constexpr TDrawToolRow DrawTools[] = {
    {dtFreeHand, "FreeHand", "&FreeHand", "Ctrl+F", 'F', ToolIcons::FreeHand, ToolIcons::FreeHandChosen,
     &ToolIcons::DrawFreeHand, &ToolPointerSigns::FreeHand, &MakeStepTool<TFreeHandTool>, false},
    {dtLine, "Line", "&Line", "Ctrl+L", 'L', ToolIcons::Line, ToolIcons::LineChosen, &ToolIcons::DrawLine,
     &ToolPointerSigns::Line, &MakeStepTool<TLineTool>, false},
    {dtRectangle, "Rectangle", "&Rectangle", "Ctrl+R", 'R', ToolIcons::Rectangle, ToolIcons::RectangleChosen,
     &ToolIcons::DrawRectangle, &ToolPointerSigns::Rectangle, &MakeStepTool<TRectangleTool>, false},
    {dtEllipse, "Ellipse", "&Ellipse", "Ctrl+E", 'E', ToolIcons::Ellipse, ToolIcons::EllipseChosen,
     &ToolIcons::DrawEllipse, &ToolPointerSigns::Ellipse, &MakeStepTool<TEllipseTool>, false},
    {dtText, "Text", "&Text", "Ctrl+T", 'T', ToolIcons::Text, ToolIcons::TextChosen, &ToolIcons::DrawText,
     &ToolPointerSigns::Text, &MakeStepTool<TTextTool>, false},
    {dtImageStamp, nullptr, nullptr, nullptr, 0, ToolIcons::ImageStamps, -1, &ToolIcons::DrawStamp,
     &ToolPointerSigns::ImageStamp, &MakeStepTool<TStampTool>, false},
    {dtLayerShifting, "LayerShifting", "Layer shifting", "Shift+Ctrl+S", 0, -1, -1, nullptr, nullptr, nullptr,
     true},
};

namespace {

// DrawToolRow indexes the table by tool number, so row t must hold tool t. A tool left without a
// row leaves a zero-filled row at the end whose Tool is 0: with dtLayerShifting missing, row 6
// holds 0 and the assert fails.
constexpr bool EveryToolHasItsRowInToolOrder() {
    for (int t = 0; t < DrawToolCount; ++t)
        if (DrawTools[t].Tool != t) return false;
    return true;
}
static_assert(std::size(DrawTools) == DrawToolCount && EveryToolHasItsRowInToolOrder(),
              "every drawing tool needs its row in DrawTools, in tool order");

// A key chooses the tool through its action, and one key one tool.
constexpr bool EveryKeyChoosesOneToolWithAnAction() {
    // Each key is compared only with later rows, so each pair is checked once; a key of 0 means
    // none and needs no action.
    for (int t = 0; t < DrawToolCount; ++t) {
        if (!DrawTools[t].Key) continue;
        if (!DrawTools[t].Name) return false;
        for (int u = t + 1; u < DrawToolCount; ++u)
            if (DrawTools[u].Key == DrawTools[t].Key) return false;
    }
    return true;
}
static_assert(EveryKeyChoosesOneToolWithAnAction(), "a tool's key needs its action and no other tool's key");

} // namespace

// The result is one past the last tool with a pointer sign, not a count of signs: rows 0 to 5 have
// one and row 6 none, so it is 6.
int ToolPointerCount() {
    int count = 0;
    for (const TDrawToolRow& t : DrawTools)
        if (t.PointerSign) count = t.Tool + 1;
    return count;
}

const TDrawToolRow* DrawToolRow(int tool) {
    if (tool < 0 || tool >= DrawToolCount) return nullptr;
    return &DrawTools[tool];
}

// A negative index is turned away first, since -1 marks a missing image and would otherwise match
// the stamp's Chosen or layer shifting's images.
const TDrawToolRow* DrawToolOfImage(int index) {
    if (index < 0) return nullptr;
    for (const TDrawToolRow& t : DrawTools)
        if (t.Plain == index || t.Chosen == index) return &t;
    return nullptr;
}

// Rows without a key hold 0, so 0 is turned away; the key is compared with the stored capital
// letter, so 'F' finds FreeHand and 'f' finds none.
const TDrawToolRow* DrawToolOfKey(int key) {
    if (key == 0) return nullptr;
    for (const TDrawToolRow& t : DrawTools)
        if (t.Key == key) return &t;
    return nullptr;
}
