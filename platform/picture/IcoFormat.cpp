/*
 * Reads the directory of an icon or cursor file and decodes one of its images. ReadIconDirectory
 * checks the header and reads every entry through the bounds-checked reader. LoadIcoFile chooses
 * an entry with Better and hands its bytes to DecodeIconImage. DecodeIconImage tells a PNG stream
 * from a bitmap and keeps the AND mask only for a bitmap without alpha.
 */
#include "IcoFormat.h"

#include "BmpFormat.h"
#include "ByteReader.h"
#include "PictureFile.h"
#include "PngFormat.h"
#include "platform/Exceptions.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr qint64 kDirectoryHeaderSize = 6;
constexpr qint64 kDirectoryEntrySize = 16;
// The size the platform draws icons at by default.
constexpr int kStandardIconSide = 32;

TIconDirEntry ReadEntry(const TByteReader& r, qint64 at) {
    TIconDirEntry e;
    // A size byte of 0 means 256.
    e.Width = r.U8(at) ? r.U8(at) : 256;
    e.Height = r.U8(at + 1) ? r.U8(at + 1) : 256;
    const int colours = r.U8(at + 2);
    e.BitCount = r.U16(at + 6);
    // With no bits per pixel given, the depth is the smallest one up to 8 whose colour count
    // covers the colour byte. Examples: 16 gives 4, 3 gives 2, and 0 (256 colours) gives 8.
    if (e.BitCount == 0) {
        e.BitCount = 1;
        while (colours > (1 << e.BitCount) && e.BitCount < 8)
            ++e.BitCount;
        if (colours == 0) e.BitCount = 8;
    }
    e.HotSpot = QPoint(r.U16(at + 4), r.U16(at + 6));
    e.Size = r.U32(at + 8);
    e.Offset = r.U32(at + 12);
    return e;
}

// Closeness is the sum of the width and height distances from 32, and a tie goes to the greater
// depth. Example: 16x16 and 48x48 both score 32, so depth decides.
bool Better(const TIconDirEntry& candidate, const TIconDirEntry& best) {
    const int dc =
        std::abs(candidate.Width - kStandardIconSide) + std::abs(candidate.Height - kStandardIconSide);
    const int db = std::abs(best.Width - kStandardIconSide) + std::abs(best.Height - kStandardIconSide);
    if (dc != db) return dc < db;
    return candidate.BitCount > best.BitCount;
}

} // namespace

std::optional<TIconDirectory> ReadIconDirectory(const TByteReader& r, std::initializer_list<uint16_t> types) {
    r.Require(0, kDirectoryHeaderSize);
    TIconDirectory directory;
    directory.Type = r.U16(2);
    const int count = r.U16(4);
    // Any header failure returns none, so the caller reports an invalid icon rather than a read
    // error.
    if (r.U16(0) != 0 || std::find(types.begin(), types.end(), directory.Type) == types.end() || count == 0)
        return std::nullopt;
    // count is at most 65535, so count * 16 cannot overflow; the whole entry table is
    // bounds-checked before any entry is read.
    r.Require(kDirectoryHeaderSize, count * kDirectoryEntrySize);
    directory.Entries.reserve(count);
    for (int i = 0; i < count; ++i)
        directory.Entries.push_back(ReadEntry(r, kDirectoryHeaderSize + i * kDirectoryEntrySize));
    return directory;
}

std::unique_ptr<TIconGraphic> DecodeIconImage(const uchar* data, qint64 size) {
    if (IsPngData(data, size)) return std::make_unique<TIconGraphic>(DecodePng(data, size), QImage());
    // An offset of -1 means the pixels follow the colour table directly.
    TDib dib = DecodeDib(data, size, -1, TDibKind::IconImage);
    // Alpha in 32-bit data takes the place of the mask.
    if (dib.HasAlpha) return std::make_unique<TIconGraphic>(std::move(dib.Pixels), QImage());
    return std::make_unique<TIconGraphic>(std::move(dib.Pixels), std::move(dib.Mask));
}

std::unique_ptr<TGraphic> LoadIcoFile(const QString& fileName) {
    const QByteArray data = ReadPictureFile(fileName);
    const TByteReader r(reinterpret_cast<const uchar*>(data.constData()), data.size());
    const std::optional<TIconDirectory> directory = ReadIconDirectory(r, {kIconType, kStockIconType});
    if (!directory) ThrowInvalidPicture(QStringLiteral("Icon"));
    // The directory has at least one entry, so front() is valid. Better is strict, so the earliest
    // of equal entries is kept.
    TIconDirEntry best = directory->Entries.front();
    for (const TIconDirEntry& e : directory->Entries)
        if (Better(e, best)) best = e;
    // At throws a stream read error when the entry's offset and size reach past the file.
    return DecodeIconImage(r.At(best.Offset, best.Size), best.Size);
}
