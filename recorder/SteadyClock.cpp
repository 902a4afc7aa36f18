/*
 * Wraps the standard library's steady clock as whole milliseconds, with a sleep that ignores zero
 * and negative waits.
 */
#include "SteadyClock.h"

#include <chrono>
#include <thread>

int64_t TSteadyClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void TSteadyClock::SleepMs(int64_t ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
