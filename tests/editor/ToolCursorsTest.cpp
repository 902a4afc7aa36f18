/*
 * Checks the editor's six tool pointers, which load by the names Cursor1 to Cursor6, also in upper
 * case, each with its hot spot at the origin and a preview unlike the others, while numbers
 * outside 1 to 6 load nothing. Each DrawTools row has the pointer numbered Tool + 1 exactly when
 * it is not DrawingWindowOnly.
 */
#include "editor/ToolCursors.h"
#include "tools/DrawTool.h"

#include <gtest/gtest.h>

TEST(ToolCursors, SixPointersOneForEachToolDrawnApart) {
    std::vector<QImage> pictures;
    for (int n = 1; n <= 6; ++n) {
        const auto cursor = LoadEditorCursorResource(QStringLiteral("Cursor%1").arg(n));
        ASSERT_TRUE(cursor) << n;
        EXPECT_EQ(cursor->Frame(0).HotSpot, QPoint(0, 0)) << "the arrow's tip";
        pictures.push_back(cursor->Preview());
    }
    // Every pair is compared once, so two equal previews fail.
    for (size_t a = 0; a < pictures.size(); ++a)
        for (size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a], pictures[b]) << a << " " << b;
    EXPECT_TRUE(LoadEditorCursorResource("CURSOR6"));
    EXPECT_FALSE(LoadEditorCursorResource("Cursor7"));
    EXPECT_FALSE(LoadEditorCursorResource("Cursor0"));
}

TEST(ToolCursors, EveryToolFramoryOffersHasThePointerOfItsNumber) {
    EXPECT_EQ(ToolCursorCount, 6);
    for (const TDrawToolRow& t : DrawTools) {
        const auto cursor = LoadEditorCursorResource(QStringLiteral("CURSOR%1").arg(t.Tool + 1));
        EXPECT_EQ(cursor != nullptr, !t.DrawingWindowOnly) << t.Tool;
    }
}
