#pragma once

#include "platform/WinMath.h"

#include <QPoint>

// How the editor draws a step kept at the frame's own size, 100 %: every stored coordinate, pen width
// and font size v is drawn as MulDiv(v, Scale, 100), and coordinates are shifted by -Origin, the
// top-left of the part of the view that the canvas holds. Only the drawing is scaled, never the step.
struct TStepScaling {
    explicit TStepScaling(int scale, QPoint origin = QPoint(0, 0)) : Scale(scale), Origin(origin) {}

    int Scale;
    QPoint Origin;

    int X(int v) const { return MulDiv(v, Scale, 100) - Origin.x(); }
    int Y(int v) const { return MulDiv(v, Scale, 100) - Origin.y(); }
    int Size(int v) const { return MulDiv(v, Scale, 100); }
};
