#pragma once

#include <QString>
#include <cstdint>

struct TFont;

// A running 64-bit hash of what a step draws, by which a kept picture along a paint list is known
// again. It is kept in memory only, never stored.
class TStepHash {
public:
    explicit TStepHash(uint64_t start) : H(start) {}

    // The finaliser of splitmix64 over the running value and the next word.
    static uint64_t Mix(uint64_t h, uint64_t v);
    static uint64_t Pair(int32_t a, int32_t b) { return (uint64_t(uint32_t(a)) << 32) | uint32_t(b); }

    void Add(uint64_t value) { H = Mix(H, value); }
    void AddPair(int32_t a, int32_t b) { Add(Pair(a, b)); }
    void AddText(const QString& text);
    void AddFont(const TFont& font);
    // The file as it stands now (device, inode, size, mode, time of change): a stamp whose file was
    // rewritten draws otherwise. A file that cannot be looked at is a value of its own.
    void AddFile(const QString& fileName);

    uint64_t Value() const { return H; }

private:
    uint64_t H;
};
