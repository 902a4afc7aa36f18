#include "platform/canvas/SpanUnion.h"

#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

class TRecorder final : public TSpanSink {
public:
    void Span(int y, int x0, int x1) override { Runs.push_back({y, x0, x1}); }
    std::vector<TSpanRun> Runs;
};

// The union worked out pixel by pixel, as maximal runs from the top row down and left to right.
std::vector<TSpanRun> Reference(const std::vector<TSpanRun>& runs) {
    std::map<int, std::set<int>> pixels;
    for (const TSpanRun& r : runs)
        for (int x = r.X0; x <= r.X1; ++x)
            pixels[r.Y].insert(x);
    std::vector<TSpanRun> out;
    for (const auto& [y, xs] : pixels)
        for (const int x : xs)
            if (!out.empty() && out.back().Y == y && out.back().X1 + 1 == x)
                out.back().X1 = x;
            else
                out.push_back({y, x, x});
    return out;
}

bool operator==(const TSpanRun& a, const TSpanRun& b) {
    return a.Y == b.Y && a.X0 == b.X0 && a.X1 == b.X1;
}

} // namespace

// The union is the set of pixels the runs cover, handed out each pixel once in maximal runs, row by
// row from the top: with runs inside and outside the rows expected, rows crossed by more runs than a
// row holds apart, runs that only touch, that nest, or that bridge others, and negative columns. The
// same union gathers figure after figure, so nothing of one may reach the next.
TEST(SpanUnion, HandsOutEachCoveredPixelOnceInMaximalRunsRowByRow) {
    std::mt19937 rng(22);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    struct TCase {
        const char* Name;
        int Top, Bottom;  // the rows expected
        int RowLo, RowHi; // the rows the runs fall in
        int ColLo, ColHi; // the columns they start in
        int MaxLength, Count;
    };
    const TCase cases[] = {
        {"inside the rows expected, a few runs a row", 0, 99, 0, 99, 0, 200, 30, 300},
        {"many runs a row, more than a row holds apart", 0, 9, 0, 9, 0, 400, 3, 200},
        {"runs that touch: one column apart or adjacent", 0, 19, 0, 19, 0, 60, 1, 400},
        {"rows above, inside and below the rows expected", 40, 59, 0, 99, -50, 50, 20, 300},
        {"nothing expected: every run joined the slow way", 0, -1, -20, 20, -100, 100, 40, 300},
        {"long runs over short ones", 0, 49, 0, 49, -300, 300, 500, 100},
    };
    TSpanUnion joined;
    for (const TCase& c : cases) {
        for (int trial = 0; trial < 20; ++trial) {
            SCOPED_TRACE(testing::Message() << c.Name << ", trial " << trial);
            std::vector<TSpanRun> runs;
            for (int i = 0; i < c.Count; ++i) {
                const int x0 = pick(c.ColLo, c.ColHi);
                runs.push_back({pick(c.RowLo, c.RowHi), x0, x0 + pick(0, c.MaxLength)});
            }
            joined.Expect(c.Top, c.Bottom);
            for (const TSpanRun& r : runs)
                joined.Span(r.Y, r.X0, r.X1);
            TRecorder out;
            joined.EmitTo(out);
            const std::vector<TSpanRun> expected = Reference(runs);
            ASSERT_EQ(out.Runs.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_TRUE(out.Runs[i] == expected[i])
                    << "run " << i << ": got row " << out.Runs[i].Y << " " << out.Runs[i].X0 << ".."
                    << out.Runs[i].X1 << ", expected row " << expected[i].Y << " " << expected[i].X0 << ".."
                    << expected[i].X1;
        }
    }
    TRecorder none;
    joined.EmitTo(none);
    EXPECT_TRUE(none.Runs.empty()) << "an empty union hands out nothing";
}
