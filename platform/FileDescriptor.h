#pragma once

// An open file descriptor with one owner, which closes it when it goes or takes another: a
// descriptor is then closed once, whichever way its holder gives it up. Moves hand it on; no copy.
class TFileDescriptor {
public:
    TFileDescriptor() = default;
    // Takes fd, or nothing for a negative one (a failed open()).
    explicit TFileDescriptor(int fd) : Fd(fd < 0 ? -1 : fd) {}
    ~TFileDescriptor() { Reset(); }
    TFileDescriptor(TFileDescriptor&& other) noexcept;
    TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;

    // The descriptor, -1 when none is held; it stays this object's.
    int Get() const { return Fd; }
    bool Valid() const { return Fd >= 0; }
    // Closes the one held, if any.
    void Reset() noexcept;

private:
    int Fd = -1;
};
