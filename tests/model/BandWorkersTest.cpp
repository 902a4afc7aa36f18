#include "model/BandWorkers.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// Every piece runs exactly once per Run, and Run returns only after the last one: whatever the
// number of pieces against the threads, run after run on the same kept threads, and with the
// threads' number changing between runs.
TEST(BandWorkers, RunsEveryPieceOnceAndReturnsWhenAllAreDone) {
    struct TCase {
        int Pieces, Helpers;
    };
    const TCase cases[] = {{1, 0}, {4, 0}, {1, 3}, {4, 3}, {2, 3}, {9, 3}, {4, 1}, {16, 5}};
    TBandWorkers workers;
    for (int round = 0; round < 20; ++round) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.Pieces << " pieces, " << c.Helpers << " helpers, round " << round);
            std::vector<std::atomic<int>> calls(size_t(c.Pieces));
            std::atomic<int> running{0};
            workers.Run(c.Pieces, c.Helpers, [&](int piece) {
                ++running;
                if (piece % 3 == 0) std::this_thread::yield();
                ++calls[size_t(piece)];
                --running;
            });
            EXPECT_EQ(running.load(), 0);
            for (int i = 0; i < c.Pieces; ++i)
                EXPECT_EQ(calls[size_t(i)].load(), 1) << "piece " << i;
        }
    }
}
