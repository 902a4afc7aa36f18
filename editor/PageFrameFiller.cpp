#include "PageFrameFiller.h"

#include "avi/AviReader.h"

#include <pthread.h>
#include <system_error>
#include <utility>

TPageFrameFiller::TPageFrameFiller(TAVIFile& reader, std::vector<std::int32_t> frames,
                                   std::unique_ptr<TPageFrameFiller> before)
    : Reader(reader), Frames(std::move(frames)), Before(std::move(before)), Images(Frames.size()),
      Decoded(Frames.size(), 0), Taken(Frames.size(), 0) {
    if (Before) Before->Stop();
    try {
        Thread = std::thread([this] {
            // Named, so that a look at the process's threads tells it from the GUI thread.
            pthread_setname_np(pthread_self(), "PageFill");
            Run();
        });
    } catch (const std::system_error&) {
        // No thread to be had: every frame comes empty, and the window decodes it itself.
        Before.reset();
        Stopped = true;
    }
}

TPageFrameFiller::~TPageFrameFiller() {
    Stop();
    if (Thread.joinable()) Thread.join();
}

void TPageFrameFiller::Stop() {
    const std::lock_guard<std::mutex> hold(Lock);
    Ending = true;
    // No one takes them now: a stopped filler may wait a while for the next page to end it.
    for (QImage& image : Images)
        image = QImage();
}

void TPageFrameFiller::Run() {
    // The reader is free once the filler before has ended.
    Before.reset();
    std::unique_lock<std::mutex> hold(Lock);
    while (!Ending && Next < Frames.size()) {
        const std::size_t k = Next++;
        if (Taken[k]) continue;
        hold.unlock();
        QImage image;
        // A frame that fails comes empty: the window decodes it again itself.
        try {
            Reader.ReadFrame(Frames[k], image);
        } catch (...) {
            image = QImage();
        }
        hold.lock();
        if (!Ending) Images[k] = std::move(image);
        Decoded[k] = 1;
        Done.notify_all();
    }
    Stopped = true;
    Done.notify_all();
}

QImage TPageFrameFiller::Take(std::size_t k, std::chrono::milliseconds patience) {
    std::unique_lock<std::mutex> hold(Lock);
    if (k >= Frames.size() || Taken[k]) return QImage();
    const auto ready = [&] { return Decoded[k] || Stopped; };
    if (patience != std::chrono::milliseconds::max() && !Done.wait_for(hold, patience, ready) && k >= Next) {
        Taken[k] = 1;
        return QImage();
    }
    Done.wait(hold, ready);
    Taken[k] = 1;
    return std::exchange(Images[k], QImage());
}

bool TPageFrameFiller::AllTaken() const {
    for (char taken : Taken)
        if (!taken) return false;
    return true;
}
