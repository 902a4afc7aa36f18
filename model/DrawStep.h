#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <typeinfo>

class Canvas;
class TAnnotationSection;
class TStepHash;
struct TStepScaling;

// One drawing operation made on the screen copy. The fields are stored in annotation files and
// clipboard texts; their meaning must not change. A new step class implements every pure operation
// below and gets one row in the step factory's table (AnnotationScript.cpp).
class TDrawStep {
public:
    TDrawStep() = default;
    virtual ~TDrawStep() = default;
    TDrawStep(const TDrawStep&) = delete;
    TDrawStep& operator=(const TDrawStep&) = delete;

    // Draws in canvas pixels as stored: no scaling, clipping or translation of its own. Only an image
    // step can fail, by throwing; every step leaves the canvas tools it changes as it found them.
    virtual void Draw(Canvas& canvas) const = 0;
    // Appends the step's section of the annotation text: its header, the lines every step has, then
    // the lines of its class.
    virtual void SaveTo(QStringList& lines) const = 0;
    // Fills the step from the lines of its section; true when the step is usable. A value that does
    // not convert gives false, except the Booleans whose error ends the whole reading: those throw
    // EConvertError. Numbers are kept within bounds that any canvas can draw.
    virtual bool LoadFrom(const TAnnotationSection& section);

    // Draws as the editor shows a step kept at the frame's own size, at the scaling's percentage. A
    // text is always drawn without a background. A stamp is stretched into the scaled rectangle of its
    // corners, and its errors pass on as Draw lets them. The step itself is left unscaled.
    virtual void DrawScaled(Canvas& canvas, const TStepScaling& scaling) const = 0;
    // A new step of the same class with the same contents, made by the class's constructor and then
    // Assign; it owns its own points, end point and font.
    virtual std::unique_ptr<TDrawStep> Clone() const = 0;
    // Copies StartX, StartY, Mode and Layer from source whatever its class. Every class calls this
    // first, then copies its own fields, only from a source of its own class. A freehand step keeps
    // its points and gets the source's appended.
    virtual void Assign(const TDrawStep& source) = 0;
    // Moves the step by (dx, dy) canvas pixels; every class moves its own points and calls this, which
    // moves the start point.
    virtual void MoveBy(int dx, int dy) = 0;
    // True when Draw may throw: a step that reads a file when drawn.
    virtual bool DrawCanFail() const = 0;
    // What drawing the step costs at a repaint, in canvas pixels touched, as far as its own numbers
    // tell: each segment of a stroke, each shape and each character of a text touches at most a
    // screen, and every step and every point has a fixed cost of its own (LoadedStepBounds.h).
    virtual int64_t DrawingWork() const = 0;
    // Adds a number of its class, then every field that changes what Draw draws, so that a picture
    // kept along a paint list is known again only where the same steps drew it.
    virtual void AddDrawnContents(TStepHash& hash) const = 0;

    int32_t StartX = 0;
    int32_t StartY = 0;
    // Pen-mode ordinal: pmCopy (4) draws normally, pmMask (12) highlights.
    uint8_t Mode = 0;
    // 1 to 5 in the drawing window; the step itself does not check it.
    int32_t Layer = 0;

protected:
    // What every class writes first: "[" + its class name without the T + "]", then Start, Layer and
    // Mode. The section names are data in users' files: never rename them.
    void SaveCommon(QStringList& lines, const QString& sectionName) const;
    // The start point as a scaled drawing places it.
    void ScaleStart(const TStepScaling& scaling);

    // For a class's Clone: a new step of that class, filled by its Assign.
    template <class TStep> static std::unique_ptr<TDrawStep> CloneOf(const TStep& step) {
        auto clone = std::make_unique<TStep>();
        clone->Assign(step);
        return clone;
    }
    // For a class's Assign: the source as a step of the target's class, or none when it is of another.
    template <class TStep> static const TStep* OfSameClass(const TStep&, const TDrawStep& source) {
        return typeid(source) == typeid(TStep) ? static_cast<const TStep*>(&source) : nullptr;
    }
};
