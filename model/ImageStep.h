#pragma once

#include "DrawStep.h"

#include <QString>

// An image stamp: a picture file drawn at its natural size, as the file is at the time of the draw.
class TImageStep : public TDrawStep {
public:
    void Draw(Canvas& canvas) const override;
    void DrawScaled(Canvas& canvas, const TStepScaling& scaling) const override;
    std::unique_ptr<TDrawStep> Clone() const override { return CloneOf(*this); }
    void Assign(const TDrawStep& source) override;
    // Only the start point places it.
    void MoveBy(int dx, int dy) override { TDrawStep::MoveBy(dx, dy); }
    // The picture file is read at every draw, and may have gone or changed.
    bool DrawCanFail() const override { return true; }
    int64_t DrawingWork() const override;
    void AddDrawnContents(TStepHash& hash) const override;
    void SaveTo(QStringList& lines) const override;
    // True when the named file exists. A flag after the path that is no Boolean throws EConvertError.
    bool LoadFrom(const TAnnotationSection& section) override;

    // A full path when the drawing window makes the step; the text's path when it is read.
    QString FileName;
    bool Transparent = false;
};
