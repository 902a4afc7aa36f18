/*
 * Running 64-bit hashes over step contents: each added word passes through Mix, texts add their
 * length mixed with Qt's hash, fonts add name, size, colour, style and charset, and files add
 * their stat fields.
 */
#include "StepHash.h"

#include "platform/Font.h"

#include <QFile>
#include <QHash>
#include <sys/stat.h>

uint64_t TStepHash::Mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return h;
}

void TStepHash::AddText(const QString& text) {
    Add(Mix(uint64_t(text.size()), qHash(text, 0x5A17)));
}

void TStepHash::AddFont(const TFont& font) {
    AddText(font.Name);
    AddPair(font.Size, int32_t(font.Color));
    AddPair(font.Style, font.Charset);
}

void TStepHash::AddFile(const QString& fileName) {
    struct stat info {};
    // A file that stat cannot read adds one fixed marker word in place of its six stat fields.
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0) {
        Add(0xDEAD);
        return;
    }
    Add(uint64_t(info.st_dev));
    Add(uint64_t(info.st_ino));
    Add(uint64_t(info.st_size));
    Add(uint64_t(info.st_mode));
    Add(uint64_t(info.st_mtim.tv_sec));
    Add(uint64_t(info.st_mtim.tv_nsec));
}
