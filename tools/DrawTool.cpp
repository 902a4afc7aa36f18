// The one table of the drawing tools.
#include "tools/DrawTool.h"

#include "tools/StepTools.h"
#include "tools/ToolIcons.h"

#include <iterator>

namespace {

template <class TTool> std::unique_ptr<TStepTool> MakeStepTool() {
    return std::make_unique<TTool>();
}

} // namespace

// The bound is DrawToolCount, from the declaration: a row too many does not compile, and a tool without
// a row leaves a blank row at the end, which the check below finds.
constexpr TDrawToolRow DrawTools[] = {
    {dtFreeHand, "FreeHand", "&FreeHand", "Ctrl+F", ToolIcons::FreeHand, ToolIcons::FreeHandChosen,
     &MakeStepTool<TFreeHandTool>, false},
    {dtLine, "Line", "&Line", "Ctrl+L", ToolIcons::Line, ToolIcons::LineChosen, &MakeStepTool<TLineTool>,
     false},
    {dtRectangle, "Rectangle", "&Rectangle", "Ctrl+R", ToolIcons::Rectangle, ToolIcons::RectangleChosen,
     &MakeStepTool<TRectangleTool>, false},
    {dtEllipse, "Ellipse", "&Ellipse", "Ctrl+E", ToolIcons::Ellipse, ToolIcons::EllipseChosen,
     &MakeStepTool<TEllipseTool>, false},
    {dtText, "Text", "&Text", "Ctrl+T", ToolIcons::Text, ToolIcons::TextChosen, &MakeStepTool<TTextTool>,
     false},
    {dtImageStamp, nullptr, nullptr, nullptr, ToolIcons::ImageStamps, -1, &MakeStepTool<TStampTool>, false},
    {dtLayerShifting, "LayerShifting", "Layer shifting", "Shift+Ctrl+S", -1, -1, nullptr, true},
};

namespace {

constexpr bool EveryToolHasItsRowInToolOrder() {
    for (int t = 0; t < DrawToolCount; ++t)
        if (DrawTools[t].Tool != t) return false;
    return true;
}
static_assert(std::size(DrawTools) == DrawToolCount && EveryToolHasItsRowInToolOrder(),
              "every drawing tool needs its row in DrawTools, in tool order");

} // namespace

const TDrawToolRow* DrawToolRow(int tool) {
    if (tool < 0 || tool >= DrawToolCount) return nullptr;
    return &DrawTools[tool];
}
