#pragma once

#include "DrawStep.h"
#include "Move.h"

// A straight line from the start point to the end point.
class TLineStep : public TDrawStep {
public:
    void Draw(Canvas& canvas) const override;
    void DrawScaled(Canvas& canvas, const TStepScaling& scaling) const override;
    std::unique_ptr<TDrawStep> Clone() const override { return CloneOf(*this); }
    void Assign(const TDrawStep& source) override;
    void MoveBy(int dx, int dy) override;
    bool DrawCanFail() const override { return false; }
    int64_t DrawingWork() const override;
    void AddDrawnContents(TStepHash& hash) const override;
    void SaveTo(QStringList& lines) const override;
    // The end point from the first Move line.
    bool LoadFrom(const TAnnotationSection& section) override;

    // The end of the line, with the line's pen width and colour; owned by the step.
    TMove EndPoint;
};
