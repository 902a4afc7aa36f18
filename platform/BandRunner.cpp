#include "platform/BandRunner.h"

#include <algorithm>

namespace {
// Beyond four threads a frame's copy and compression gain little more: they share the memory's
// bandwidth, and the other work of the machine keeps the rest of the cores.
constexpr int MaxBandThreads = 4;
} // namespace

TBandRunner::TBandRunner(int helpers) {
    for (int i = 0; i < helpers; ++i)
        Helpers.emplace_back([this] { Serve(); });
}

TBandRunner::~TBandRunner() {
    {
        std::lock_guard lock(M);
        Quit = true;
    }
    Wake.notify_all();
    for (std::thread& t : Helpers)
        t.join();
}

void TBandRunner::Run(int bands, const std::function<void(int)>& band) {
    if (bands <= 0) return;
    std::unique_lock lock(M);
    Band = &band;
    Bands = bands;
    Next = 0;
    Unfinished = bands;
    if (!Helpers.empty() && bands > 1) Wake.notify_all();
    TakeBands(lock);
    Finished.wait(lock, [&] { return Unfinished == 0; });
    // Helpers look for work only while a run is set.
    Band = nullptr;
}

void TBandRunner::TakeBands(std::unique_lock<std::mutex>& lock) {
    while (Band && Next < Bands) {
        const int i = Next++;
        const std::function<void(int)>& band = *Band;
        lock.unlock();
        band(i);
        lock.lock();
        if (--Unfinished == 0) Finished.notify_all();
    }
}

void TBandRunner::Serve() {
    std::unique_lock lock(M);
    while (true) {
        Wake.wait(lock, [&] { return Quit || (Band && Next < Bands); });
        if (Quit) return;
        TakeBands(lock);
    }
}

int BandHelpersForThisMachine() {
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, MaxBandThreads) - 1;
}
