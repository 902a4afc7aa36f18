// The runner that spreads a frame's copy and compression over a few threads.
#include "platform/BandRunner.h"

#include <atomic>
#include <gtest/gtest.h>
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
