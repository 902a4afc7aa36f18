/*
 * Moves hand the descriptor on and leave the source at -1, so only one holder ever closes it.
 */
#include "FileDescriptor.h"

#include <unistd.h>
#include <utility>

TFileDescriptor::TFileDescriptor(TFileDescriptor&& other) noexcept : Fd(std::exchange(other.Fd, -1)) {}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
    // A self-move would otherwise close the descriptor it keeps.
    if (this != &other) {
        Reset();
        Fd = std::exchange(other.Fd, -1);
    }
    return *this;
}

void TFileDescriptor::Reset() noexcept {
    if (Fd >= 0) ::close(Fd);
    Fd = -1;
}
