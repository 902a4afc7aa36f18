#pragma once

#include <QImage>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TAVIFile;

// Decodes the full-size frames of a page on a thread of its own while the window paints the page's
// thumbnails: a page turn then waits for twelve decodes into the decoder's own picture, not for
// twelve full-size copies out of it. The thread reads through a reader that no one else uses while
// it runs, and writes only frames of its own until they are taken: a frame taken is the window's.
class TPageFrameFiller {
public:
    // Starts decoding frames, in this order, through reader. A filler of the page before that still
    // reads through the same reader is handed over: the thread stops it and waits for the frame it
    // is decoding before it reads on, so that the page turn need not wait for that frame.
    TPageFrameFiller(TAVIFile& reader, std::vector<std::int32_t> frames,
                     std::unique_ptr<TPageFrameFiller> before = nullptr);
    // Ends the thread after the frame it is decoding; the frames not taken are freed.
    ~TPageFrameFiller();
    TPageFrameFiller(const TPageFrameFiller&) = delete;
    TPageFrameFiller& operator=(const TPageFrameFiller&) = delete;

    // Asks the thread to end after the frame it is decoding, without waiting for it; the frames not
    // taken are freed.
    void Stop();
    // Waits for frame k of the list and hands it over: empty when it did not decode, or when the
    // thread did not get to it (it was stopped or could not start). Each k is taken once. After
    // patience a frame the thread has not begun comes empty at once and is not decoded there: the
    // caller decodes it itself rather than wait for a thread that the machine keeps from running.
    QImage Take(std::size_t k, std::chrono::milliseconds patience = std::chrono::milliseconds::max());
    // Whether every frame has been taken.
    bool AllTaken() const;
    // Frame k of the list.
    std::int32_t Frame(std::size_t k) const { return Frames[k]; }

private:
    void Run();

    TAVIFile& Reader;
    const std::vector<std::int32_t> Frames;
    // The thread's own until it has ended it.
    std::unique_ptr<TPageFrameFiller> Before;
    std::vector<QImage> Images;
    std::vector<char> Decoded, Taken;
    std::mutex Lock;
    std::condition_variable Done;
    std::size_t Next = 0;
    bool Ending = false;
    bool Stopped = false;
    std::thread Thread;
};
