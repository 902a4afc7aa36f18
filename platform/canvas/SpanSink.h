#pragma once

#include <cstddef>

// One horizontal run of pixels: row Y, columns X0 to X1, both included.
struct TSpanRun {
    int Y, X0, X1;
};

// Receives the pixels of one figure as horizontal runs: row y, columns x0 to x1, both included.
class TSpanSink {
public:
    virtual ~TSpanSink() = default;
    virtual void Span(int y, int x0, int x1) = 0;
    // Several runs at once, in order; a sink that can look ahead (to fetch the pixels of the next
    // runs while it writes this one) takes them so.
    virtual void Spans(const TSpanRun* runs, size_t count) {
        for (size_t i = 0; i < count; ++i)
            Span(runs[i].Y, runs[i].X0, runs[i].X1);
    }
};
