/*
 * Implements the row table behind TSpanUnion. Expect sizes the table, and Span, through Join and
 * JoinSlowly, keeps each row as at most four sorted, separated runs, sending a run to Extra when
 * its row is full or outside the table. EmitTo merges each table row with the sorted Extra runs of
 * that row into Out, hands Out to the sink in one call, and then empties the table and Extra for
 * the next figure.
 */
#include "SpanUnion.h"

#include <algorithm>

void TSpanUnion::Expect(int top, int bottom) {
    // When bottom < top the clamp gives 0 rows. The table grows but never shrinks, so rows from an
    // earlier, taller call are reused, and runs past kMaxRows fall to Extra.
    const int64_t rows = std::clamp<int64_t>(int64_t(bottom) - top + 1, 0, kMaxRows);
    if (Rows.size() < size_t(rows)) Rows.resize(size_t(rows));
    // Top moves without touching the rows, so they must already be empty; EmitTo leaves them so.
    Top = top;
}

bool TSpanUnion::JoinSlowly(TRow& row, int x0, int x1) {
    const int n = row.Count;
    int i = 0;
    // This skips runs that end more than one column before x0; the 64-bit sum cannot overflow at
    // INT_MAX. With runs [2,5] and [10,12] and a new run [7,8], i stops at 1, and since 10 > 9 the
    // new run is inserted between them.
    while (i < n && int64_t(row.X1[i]) + 1 < x0)
        ++i;
    if (i == n || int64_t(row.X0[i]) > int64_t(x1) + 1) {
        // The caller sees false and stores the run in Extra instead.
        if (n == kRowRuns) return false;
        for (int k = n; k > i; --k) {
            row.X0[k] = row.X0[k - 1];
            row.X1[k] = row.X1[k - 1];
        }
        row.X0[i] = x0;
        row.X1[i] = x1;
        row.Count = n + 1;
        return true;
    }
    // The run touches run i and perhaps some after it: they become one.
    int hi = std::max(x1, row.X1[i]);
    // This swallows every later run within one pixel of the grown run. With [2,5], [7,8] and
    // [10,12], adding [6,9] gives hi 12 and removes two runs, leaving [2,12].
    int j = i + 1;
    while (j < n && int64_t(row.X0[j]) <= int64_t(hi) + 1)
        hi = std::max(hi, row.X1[j++]);
    row.X0[i] = std::min(x0, row.X0[i]);
    row.X1[i] = hi;
    const int removed = j - i - 1;
    for (int k = i + 1; k + removed < n; ++k) {
        row.X0[k] = row.X0[k + removed];
        row.X1[k] = row.X1[k + removed];
    }
    row.Count = n - removed;
    return true;
}

void TSpanUnion::EmitTo(TSpanSink& sink) {
    // Extra is ordered by row, then by first column, so it can be merged with the table's already
    // sorted rows in one pass.
    std::sort(Extra.begin(), Extra.end(),
              [](const TSpanRun& a, const TSpanRun& b) { return a.Y != b.Y ? a.Y < b.Y : a.X0 < b.X0; });
    Out.clear();
    size_t e = 0;
    int64_t t = FirstUsed;
    for (;;) {
        // INT64_MAX marks an exhausted source, and the loop ends when both sources are exhausted.
        const int64_t tableY = t <= LastUsed ? t : INT64_MAX;
        const int64_t extraY = e < Extra.size() ? Extra[e].Y : INT64_MAX;
        const int64_t y = std::min(tableY, extraY);
        if (y == INT64_MAX) break;
        // The row's runs from the table and from the extra ones, both sorted by their first column,
        // merged and joined.
        TRow* row = y == tableY ? &Rows[size_t(y - Top)] : nullptr;
        const int n = row ? row->Count : 0;
        int i = 0;
        bool open = false;
        TSpanRun joined{int(y), 0, 0};
        for (;;) {
            const bool fromTable = i < n, fromExtra = e < Extra.size() && Extra[e].Y == y;
            if (!fromTable && !fromExtra) break;
            int x0, x1;
            // Taking the smaller first column keeps the merged stream ascending, so only the last
            // open run can touch the next one.
            if (fromTable && (!fromExtra || row->X0[i] <= Extra[e].X0)) {
                x0 = row->X0[i];
                x1 = row->X1[i++];
            } else {
                x0 = Extra[e].X0;
                x1 = Extra[e++].X1;
            }
            // For example, an open [3,7] followed by [8,10] becomes [3,10].
            if (open && int64_t(x0) <= int64_t(joined.X1) + 1) {
                joined.X1 = std::max(joined.X1, x1);
                continue;
            }
            if (open) Out.push_back(joined);
            joined.X0 = x0;
            joined.X1 = x1;
            open = true;
        }
        if (open) Out.push_back(joined);
        if (row) {
            // Clearing the count leaves the row empty for the next Expect and figure.
            row->Count = 0;
            ++t;
        }
    }
    FirstUsed = INT64_MAX;
    LastUsed = INT64_MIN;
    Extra.clear();
    // Sending the whole union in one Spans call lets a sink fetch memory ahead.
    if (!Out.empty()) sink.Spans(Out.data(), Out.size());
}
