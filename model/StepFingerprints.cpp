// What each step class adds to the hash by which kept pictures are known again: every field that
// changes what its Draw draws, after a number of its class's own.
#include "DrawSteps.h"
#include "StepHash.h"

void TMoveList::AddDrawnContents(TStepHash& hash) const {
    hash.Add(1);
    hash.Add(Points.size());
    for (const TMove& p : Points) {
        hash.AddPair(p.X, p.Y);
        hash.AddPair(p.Width, int32_t(p.Color));
    }
}

void TLineStep::AddDrawnContents(TStepHash& hash) const {
    hash.Add(2);
    hash.AddPair(EndPoint.X, EndPoint.Y);
    hash.AddPair(EndPoint.Width, int32_t(EndPoint.Color));
}

void TEllipseRect::AddDrawnContents(TStepHash& hash) const {
    hash.Add(3);
    hash.AddPair(EndX, EndY);
    hash.AddPair(Width, int32_t(Color));
    hash.Add((IsRect ? 1u : 0u) | (Filled ? 2u : 0u) | (Outside ? 4u : 0u));
}

void TTextStep::AddDrawnContents(TStepHash& hash) const {
    hash.Add(4);
    hash.AddText(Text);
    hash.AddFont(Font);
    hash.Add(Transparent ? 1 : 0);
}

void TImageStep::AddDrawnContents(TStepHash& hash) const {
    hash.Add(5);
    hash.AddText(FileName);
    hash.Add(Transparent ? 1 : 0);
    if (!FileName.isEmpty()) hash.AddFile(FileName);
}
