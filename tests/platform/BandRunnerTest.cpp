// The runner that spreads work cut into bands over a few threads: a frame's compression, a long repaint.
#include "platform/BandRunner.h"

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

// Every band runs exactly once per run, and a run returns only when all have: run after run, with
// fewer bands than threads, more, and none.
TEST(BandRunner, RunsEveryBandOnceAndReturnsWhenAllHaveRun) {
    for (int helpers : {0, 1, 3}) {
        TBandRunner runner(helpers);
        EXPECT_EQ(runner.Threads(), helpers + 1);
        for (int round = 0; round < 200; ++round) {
            const int bands = round % 9;
            std::vector<std::atomic<int>> runs(size_t(bands) + 1);
            runner.Run(bands, [&](int i) {
                if (i % 3 == 0) std::this_thread::yield(); // bands finishing out of order
                runs[size_t(i)].fetch_add(1);
            });
            for (int i = 0; i < bands; ++i)
                ASSERT_EQ(runs[size_t(i)].load(), 1)
                    << "band " << i << " of " << bands << ", helpers " << helpers;
            EXPECT_EQ(runs[size_t(bands)].load(), 0);
        }
    }
}

// The helpers do take bands: a run whose bands each wait for all the others to have started can only
// finish when every thread holds one at the same time.
TEST(BandRunner, HelpersTakeBandsBesideTheCaller) {
    TBandRunner runner(3);
    std::atomic<int> started{0};
    std::vector<std::thread::id> ids(4);
    runner.Run(4, [&](int i) {
        ids[size_t(i)] = std::this_thread::get_id();
        started.fetch_add(1);
        while (started.load() < 4)
            std::this_thread::yield();
    });
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NE(ids[size_t(i)], ids[size_t(j)]);
}

// The kept threads of long repaints: every piece runs exactly once per Run, and Run returns only
// after the last one, whatever the number of pieces against the threads, run after run on the same
// kept threads.
TEST(BandRunner, RunsEveryPieceOnceRoundAfterRoundOnItsKeptThreads) {
    struct TCase {
        int Pieces, Helpers;
    };
    const TCase cases[] = {{1, 0}, {4, 0}, {1, 3}, {4, 3}, {2, 3}, {9, 3}, {4, 1}, {16, 5}};
    std::vector<std::unique_ptr<TBandRunner>> runners(6);
    for (int round = 0; round < 20; ++round) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << c.Pieces << " pieces, " << c.Helpers << " helpers, round " << round);
            std::vector<std::atomic<int>> calls(size_t(c.Pieces));
            std::atomic<int> running{0};
            auto& runner = runners[size_t(c.Helpers)];
            if (!runner) runner = std::make_unique<TBandRunner>(c.Helpers);
            runner->Run(c.Pieces, [&](int piece) {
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
