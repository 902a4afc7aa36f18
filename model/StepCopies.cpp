// Assign of every step class, which each Clone calls: the deep copies that frame edits and scaled
// drawing make.

#include "EllipseRect.h"
#include "ImageStep.h"
#include "LineStep.h"
#include "MoveList.h"
#include "TextStep.h"

void TDrawStep::Assign(const TDrawStep& source) {
    StartX = source.StartX;
    StartY = source.StartY;
    Mode = source.Mode;
    Layer = source.Layer;
}

void TMoveList::Assign(const TDrawStep& source) {
    TDrawStep::Assign(source);
    if (const auto* s = OfSameClass(*this, source))
        Points.insert(Points.end(), s->Points.begin(), s->Points.end());
}

void TLineStep::Assign(const TDrawStep& source) {
    TDrawStep::Assign(source);
    if (const auto* s = OfSameClass(*this, source)) EndPoint = s->EndPoint;
}

void TEllipseRect::Assign(const TDrawStep& source) {
    TDrawStep::Assign(source);
    const auto* s = OfSameClass(*this, source);
    if (!s) return;
    EndX = s->EndX;
    EndY = s->EndY;
    Width = s->Width;
    Color = s->Color;
    IsRect = s->IsRect;
    Filled = s->Filled;
    Outside = s->Outside;
}

void TTextStep::Assign(const TDrawStep& source) {
    TDrawStep::Assign(source);
    const auto* s = OfSameClass(*this, source);
    if (!s) return;
    Text = s->Text;
    Font = s->Font;
    // Transparent is not copied: copies are made for the editor, whose texts have no background to
    // show, so a copy keeps the new step's transparent text whatever its source says.
}

void TImageStep::Assign(const TDrawStep& source) {
    TDrawStep::Assign(source);
    const auto* s = OfSameClass(*this, source);
    if (!s) return;
    FileName = s->FileName;
    Transparent = s->Transparent;
}
