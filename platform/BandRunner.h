#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Runs one piece of work cut into bands on a few threads of its own and on the caller's, and returns
// when every band has run. On a machine whose cores are all busy, each runnable thread gets a share of
// them: a frame's work spread over four threads gets about four shares, where one thread would wait
// behind everything else for its one.
//
// Bands are taken one at a time by whichever thread is free, the caller too, so a thread the system
// leaves without a core for a while holds up only the band it has taken, and bands are best made
// smaller than an equal share each. The runner serves one caller at a time; its threads sleep between
// runs and are ended with it.
class TBandRunner {
public:
    // helpers: threads of its own beside the caller's; 0 runs every band on the caller's thread.
    explicit TBandRunner(int helpers);
    ~TBandRunner();
    TBandRunner(const TBandRunner&) = delete;
    TBandRunner& operator=(const TBandRunner&) = delete;

    // The threads a run is spread over, the caller's included.
    int Threads() const { return int(Helpers.size()) + 1; }

    // Runs band(i) for i from 0 to bands - 1, in no set order and on any of the threads, and returns
    // once all have returned. band must not throw.
    void Run(int bands, const std::function<void(int)>& band);

private:
    void Serve();
    // Takes bands until none is left to take; lock is held on entry and on return.
    void TakeBands(std::unique_lock<std::mutex>& lock);

    std::mutex M;
    std::condition_variable Wake, Finished;
    // Guarded by M: the run under way (none between runs), its next band to take and its bands not
    // finished yet.
    const std::function<void(int)>* Band = nullptr;
    int Bands = 0;
    int Next = 0;
    int Unfinished = 0;
    bool Quit = false;
    std::vector<std::thread> Helpers;
};

// A few helper threads for work cut into bands beside a thread that does its own share: one for each
// core up to four, less the caller's own.
int BandHelpersForThisMachine();
