#include "tools/DrawTool.h"

#include <gtest/gtest.h>

// A tool shown in the tool bars (with image indexes) has the picture that draws it, and a tool with
// none has no picture: a row given one without the other would show an empty button or draw nothing.
TEST(DrawToolTable, EveryToolWithImagesHasItsPictureAndOnlyThose) {
    for (int tool = 0; tool < DrawToolCount; ++tool) {
        const TDrawToolRow& row = DrawTools[tool];
        SCOPED_TRACE(testing::Message() << "tool " << tool);
        EXPECT_EQ(row.Tool, tool);
        EXPECT_EQ(row.Plain >= 0 || row.Chosen >= 0, row.Picture != nullptr);
    }
}
