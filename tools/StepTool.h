#pragma once

#include "tools/ShiftState.h"

#include <QString>
#include <memory>

class TDrawStep;
class TMouseTools;

// What the press of a step drag hands its tool: the press point in canvas pixels and the picture the
// stamp menu chose.
struct TToolPress {
    int X = 0;
    int Y = 0;
    QString StampFile;
    bool StampTransparent = false;
};

// One drawing tool's part in a drag that makes a step: the press makes a step of the tool's own class,
// the moves show the drag, the release finishes the step. An object serves one drag and keeps the step
// it made, so that moves and release reach its fields without asking what class it is. The drag itself
// (its points, pens, rubber bands and the view) is the mouse tools'.
class TStepTool {
public:
    virtual ~TStepTool() = default;

    // The new step, its start at the press point and its fields as the press gives them; the view may
    // show it at once. Throws when it cannot be shown (a stamp whose picture does not load).
    virtual std::unique_ptr<TDrawStep> Press(TMouseTools& drag, const TToolPress& press) = 0;
    // A move of the drag to (x, y), which the tool may lock or snap in place: the adjusted point is
    // where the next move's erase redraws.
    virtual void Move(TMouseTools& drag, TShiftState shift, int& x, int& y) = 0;
    // The release at (x, y): the step takes its last values and the view shows it as finished.
    virtual void Release(TMouseTools& drag, TShiftState shift, int x, int y) = 0;
};
