#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for drawing the bands of long repaints. A thread kept between paints keeps what Qt
// caches for it (fonts, glyphs) and is woken rather than started: a fresh thread for every band of
// every paint cost about as much as drawing a band of a thousand steps.
class TBandWorkers {
public:
    TBandWorkers() = default;
    // Ends the threads; no Run may be going on.
    ~TBandWorkers();
    TBandWorkers(const TBandWorkers&) = delete;
    TBandWorkers& operator=(const TBandWorkers&) = delete;

    // Calls job(0) to job(count - 1), each once, in no fixed order, on the calling thread and on the
    // kept threads, of which there are then at least `helpers`; returns once every call has returned.
    // The job must not throw.
    // Whoever is free takes the next piece, so a thread that a busy machine holds back leaves its
    // share to the others.
    void Run(int count, int helpers, const std::function<void(int)>& job);

private:
    void Serve();
    // Takes the next piece and runs it, with Lock held on entry and on return; false when none is left.
    bool RunOne(std::unique_lock<std::mutex>& lock);

    std::mutex Mutex;
    std::condition_variable Wake, Done;
    std::vector<std::thread> Threads;
    const std::function<void(int)>* Job = nullptr;
    int Count = 0, Next = 0, Finished = 0;
    bool Stopping = false;
};
