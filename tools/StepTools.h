#pragma once

#include "tools/StepTool.h"

class TEllipseRect;
class TImageStep;
class TLineStep;
class TMoveList;
class TTextStep;

// The drawing tools that make steps, one class each. Each press makes a new step of the class the tool
// draws with; the windows take it into their lists.

// A freehand stroke: one point per move, drawn with the view pen as it comes. Shift alone keeps the
// stroke on its row, Ctrl alone on its column.
class TFreeHandTool final : public TStepTool {
public:
    std::unique_ptr<TDrawStep> Press(TMouseTools& drag, const TToolPress& press) override;
    void Move(TMouseTools& drag, TShiftState shift, int& x, int& y) override;
    void Release(TMouseTools& drag, TShiftState shift, int x, int y) override;

private:
    TMoveList* Stroke = nullptr;
};

// A straight line shown as a rubber band until the release; Shift snaps its angle.
class TLineTool final : public TStepTool {
public:
    std::unique_ptr<TDrawStep> Press(TMouseTools& drag, const TToolPress& press) override;
    void Move(TMouseTools& drag, TShiftState shift, int& x, int& y) override;
    void Release(TMouseTools& drag, TShiftState shift, int x, int y) override;

private:
    TLineStep* Line = nullptr;
};

// A rectangle or an ellipse, shown as a rubber band until the release; Shift makes it square, and at
// the release Ctrl fills it while Alt alone covers what lies outside it.
class TShapeTool : public TStepTool {
public:
    std::unique_ptr<TDrawStep> Press(TMouseTools& drag, const TToolPress& press) final;
    void Move(TMouseTools& drag, TShiftState shift, int& x, int& y) final;
    void Release(TMouseTools& drag, TShiftState shift, int x, int y) final;

protected:
    explicit TShapeTool(bool rect) : Rect(rect) {}

private:
    const bool Rect;
    TEllipseRect* Shape = nullptr;
};

class TRectangleTool final : public TShapeTool {
public:
    TRectangleTool() : TShapeTool(true) {}
};

class TEllipseTool final : public TShapeTool {
public:
    TEllipseTool() : TShapeTool(false) {}
};

// A text step, whose text the entry that opens at the release takes.
class TTextTool final : public TStepTool {
public:
    std::unique_ptr<TDrawStep> Press(TMouseTools& drag, const TToolPress& press) override;
    void Move(TMouseTools& drag, TShiftState shift, int& x, int& y) override;
    void Release(TMouseTools& drag, TShiftState shift, int x, int y) override;

private:
    TTextStep* Text = nullptr;
};

// The picture chosen in the stamp menu, put down at the press with its top-left corner there.
class TStampTool final : public TStepTool {
public:
    std::unique_ptr<TDrawStep> Press(TMouseTools& drag, const TToolPress& press) override;
    void Move(TMouseTools& drag, TShiftState shift, int& x, int& y) override;
    void Release(TMouseTools& drag, TShiftState shift, int x, int y) override;
};
