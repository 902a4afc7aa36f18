/*
 * Tests the per-layer history in TLayerModel with stub steps that carry only a letter, so whole
 * lists can be compared as short strings. Each layer keeps its own step list plus a position; a
 * position of -1 means no step is in force. Drawing inserts just after that position and keeps any
 * undone steps after it, so they can still be redone. Separately, the paint list keeps the
 * stacking order across all layers, and a redone step goes back on top. Loaded steps either take
 * the place of one undone step or are appended, and steps for layers outside the accepted range
 * are refused.
 */
#include "overlay/LayerModel.h"

#include <gtest/gtest.h>

namespace {

// A step that only carries a name, so lists can be compared by eye.
class TNamedStep : public TDrawStep {
public:
    // Layer is a base-class member, so it is set in the body rather than in the initializer list;
    // the default of 0 is a layer that PlaceLoaded refuses.
    explicit TNamedStep(char name, int layer = 0) : Name(name) { Layer = layer; }
    void Draw(Canvas&) const override {}
    void SaveTo(QStringList&) const override {}
    void DrawScaled(Canvas&, const TStepScaling&) const override {}
    // The copy keeps both the letter and the layer, so a cloned step prints and places the same as
    // the original.
    std::unique_ptr<TDrawStep> Clone() const override { return std::make_unique<TNamedStep>(Name, Layer); }
    void Assign(const TDrawStep& source) override { TDrawStep::Assign(source); }
    void MoveBy(int dx, int dy) override { TDrawStep::MoveBy(dx, dy); }
    bool DrawCanFail() const override { return false; }
    int64_t DrawingWork() const override { return 0; }
    void AddDrawnContents(TStepHash&) const override {}
    char Name;
};

// The static_cast holds only because every step in these tests is a TNamedStep.
std::string Names(const std::vector<TDrawStep*>& steps) {
    std::string s;
    for (const TDrawStep* step : steps)
        s += static_cast<const TNamedStep*>(step)->Name;
    return s;
}

// Same as above, for the owning list that Steps returns.
std::string Names(const TLayerModel::TStepList& steps) {
    std::string s;
    for (const auto& step : steps)
        s += static_cast<const TNamedStep*>(step.get())->Name;
    return s;
}

// Does what a finished drawing does: InsertDrawn places the step in the layer's history and
// returns it, and AppendToPaintList then stacks it on top.
void Draw(TLayerModel& m, int layer, char name) {
    m.AppendToPaintList(m.InsertDrawn(layer, std::make_unique<TNamedStep>(name)));
}

} // namespace

// A was drawn before B, but once it is undone and redone it paints above B, giving "BA" rather
// than "AB".
TEST(LayerModel, RedoPaintsAboveStepsOfOtherLayers) {
    TLayerModel m;
    Draw(m, 1, 'A');
    Draw(m, 2, 'B');
    EXPECT_EQ(Names(m.PaintList()), "AB");
    EXPECT_TRUE(m.Undo(1));
    EXPECT_EQ(Names(m.PaintList()), "B");
    EXPECT_TRUE(m.Redo(1));
    EXPECT_EQ(Names(m.PaintList()), "BA");
}

// Trace: after A, B and C the position is 2, and two undos bring it to 0. D goes in at 1, giving
// "ADBC" with B and C still undone, so redo brings back B next.
TEST(LayerModel, DrawingKeepsTheRedoHistory) {
    TLayerModel m;
    Draw(m, 1, 'A');
    Draw(m, 1, 'B');
    Draw(m, 1, 'C');
    m.Undo(1);
    m.Undo(1);
    EXPECT_EQ(m.Pos(1), 0);
    Draw(m, 1, 'D');
    EXPECT_EQ(Names(m.Steps(1)), "ADBC");
    EXPECT_EQ(m.Pos(1), 1);
    EXPECT_EQ(Names(m.PaintList()), "AD");
    EXPECT_TRUE(m.Redo(1));
    EXPECT_EQ(Names(m.PaintList()), "ADB");
    EXPECT_TRUE(m.CanRedo(1));
    // InsertDrawn stamps the layer on the step, because the stub was built with layer 0.
    EXPECT_EQ(m.Steps(1)[0]->Layer, 1);
}

// Trace: A, B and C with two undos leaves the position at 0. L takes the place of B, the first
// undone step, giving "ALC" with the position at 1. C stays undone and is not painted.
TEST(LayerModel, LoadedStepReplacesOneUndoneStep) {
    TLayerModel m;
    Draw(m, 3, 'A');
    Draw(m, 3, 'B');
    Draw(m, 3, 'C');
    m.Undo(3);
    m.Undo(3);
    EXPECT_TRUE(m.PlaceLoaded(std::make_unique<TNamedStep>('L', 3)));
    EXPECT_EQ(Names(m.Steps(3)), "ALC");
    EXPECT_EQ(m.Pos(3), 1);
    EXPECT_EQ(Names(m.PaintList()), "AL");
    // With nothing undone it is appended.
    EXPECT_TRUE(m.PlaceLoaded(std::make_unique<TNamedStep>('M', 2)));
    EXPECT_EQ(Names(m.Steps(2)), "M");
    EXPECT_EQ(Names(m.PaintList()), "ALM");
}

// Layers 0 and 6 lie on either side of the accepted range, and -1 and 12 lie further out; a
// refused step adds nothing to the paint list.
TEST(LayerModel, LoadedStepOutsideTheLayersIsDropped) {
    TLayerModel m;
    for (int layer : {0, 6, -1, 12})
        EXPECT_FALSE(m.PlaceLoaded(std::make_unique<TNamedStep>('X', layer))) << layer;
    EXPECT_TRUE(m.PaintList().empty());
}

TEST(LayerModel, UndoAndRedoAtTheEndsDoNothing) {
    TLayerModel m;
    EXPECT_FALSE(m.CanUndo(1));
    EXPECT_FALSE(m.Undo(1));
    EXPECT_FALSE(m.Redo(1));
    Draw(m, 1, 'A');
    EXPECT_FALSE(m.Redo(1));
    // Current is the step at the layer's position, which is the only step here.
    EXPECT_EQ(m.Current(1), m.Steps(1)[0].get());
    m.Clear();
    EXPECT_TRUE(m.Steps(1).empty());
    // Clear puts every layer back to an empty list with position -1.
    EXPECT_EQ(m.Pos(1), -1);
    EXPECT_TRUE(m.PaintList().empty());
}
