#pragma once

#include "SpanSink.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Gathers the runs of several overlapping figures and hands out their union, each pixel once, row by
// row from the top and from the left within a row: a wide polyline drawn in XOR must not cancel
// itself where its segments meet.
class TSpanUnion final : public TSpanSink {
public:
    // The rows the runs will mostly lie in (from top to bottom, both included). Runs in these rows are
    // joined as they come; runs elsewhere are joined too, only more slowly. Call it with nothing
    // gathered.
    void Expect(int top, int bottom);
    void Span(int y, int x0, int x1) override {
        const int64_t index = int64_t(y) - Top;
        if (index >= 0 && index < int64_t(Rows.size()) && Join(Rows[size_t(index)], x0, x1)) {
            FirstUsed = std::min<int64_t>(FirstUsed, y);
            LastUsed = std::max<int64_t>(LastUsed, y);
            return;
        }
        Extra.push_back({y, x0, x1});
    }
    void EmitTo(TSpanSink& sink);
    // Runs that did not fit the row table and wait to be sorted.
    size_t Unsorted() const { return Extra.size(); }

private:
    // A freehand stroke crosses most rows once or twice: a few runs a row hold it, joined as they
    // come, so that no run is sorted.
    static constexpr int kRowRuns = 4;
    // A table beyond this many rows costs more memory than its runs would cost sorted.
    static constexpr int kMaxRows = 1 << 14;
    struct TRow {
        int Count = 0;
        int X0[kRowRuns], X1[kRowRuns]; // sorted, apart by at least one pixel
    };
    // Joins the run to the row's runs; false when it would be one too many.
    static bool Join(TRow& row, int x0, int x1) {
        const int n = row.Count;
        // The usual case: the row's one run grows.
        if (n == 1 && int64_t(x0) <= int64_t(row.X1[0]) + 1 && int64_t(x1) + 1 >= row.X0[0]) {
            row.X0[0] = std::min(row.X0[0], x0);
            row.X1[0] = std::max(row.X1[0], x1);
            return true;
        }
        return JoinSlowly(row, x0, x1);
    }
    static bool JoinSlowly(TRow& row, int x0, int x1);

    std::vector<TRow> Rows;
    int Top = 0;
    int64_t FirstUsed = INT64_MAX, LastUsed = INT64_MIN;
    // Runs outside the rows expected, or in a row that holds kRowRuns apart already.
    std::vector<TSpanRun> Extra;
    // The union, handed to the sink at once.
    std::vector<TSpanRun> Out;
};
