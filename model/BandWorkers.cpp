#include "BandWorkers.h"

TBandWorkers::~TBandWorkers() {
    {
        const std::lock_guard<std::mutex> lock(Mutex);
        Stopping = true;
    }
    Wake.notify_all();
    for (std::thread& t : Threads)
        t.join();
}

bool TBandWorkers::RunOne(std::unique_lock<std::mutex>& lock) {
    if (!Job || Next >= Count) return false;
    const int piece = Next++;
    const std::function<void(int)>& job = *Job;
    lock.unlock();
    // A job that threw would leave the others drawing into a picture that is gone: as on a thread
    // of its own, it ends the program.
    [&]() noexcept { job(piece); }();
    lock.lock();
    if (++Finished == Count) Done.notify_all();
    return true;
}

void TBandWorkers::Serve() {
    std::unique_lock<std::mutex> lock(Mutex);
    for (;;) {
        Wake.wait(lock, [this] { return Stopping || (Job && Next < Count); });
        if (Stopping) return;
        while (RunOne(lock)) {
        }
    }
}

void TBandWorkers::Run(int count, int helpers, const std::function<void(int)>& job) {
    if (count <= 0) return;
    std::unique_lock<std::mutex> lock(Mutex);
    while (int(Threads.size()) < helpers)
        Threads.emplace_back([this] { Serve(); });
    Job = &job;
    Count = count;
    Next = 0;
    Finished = 0;
    if (helpers > 0 && count > 1) Wake.notify_all();
    while (RunOne(lock)) {
    }
    Done.wait(lock, [this] { return Finished == Count; });
    Job = nullptr;
}
