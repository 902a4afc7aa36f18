#pragma once

#include "DrawStep.h"
#include "platform/Font.h"

#include <QString>

// One line of text with its top-left corner at the start point.
class TTextStep : public TDrawStep {
public:
    void Draw(Canvas& canvas) const override;
    void DrawScaled(Canvas& canvas, const TStepScaling& scaling) const override;
    std::unique_ptr<TDrawStep> Clone() const override { return CloneOf(*this); }
    void Assign(const TDrawStep& source) override;
    // Only the start point places it.
    void MoveBy(int dx, int dy) override { TDrawStep::MoveBy(dx, dy); }
    bool DrawCanFail() const override { return false; }
    int64_t DrawingWork() const override;
    void AddDrawnContents(TStepHash& hash) const override;
    void SaveTo(QStringList& lines) const override;
    // A Transparent that is no Boolean, a missing one included, throws EConvertError.
    bool LoadFrom(const TAnnotationSection& section) override;

    QString Text;
    // Owned by the step; a new step has the class library's default font, "MS Sans Serif" 8 points in
    // clWindowText.
    TFont Font;
    // True: the text alone; false: the text on silver cells.
    bool Transparent = true;
};
