#pragma once

#include "platform/avi/BitmapInfoHeader.h"

#include <cstdint>

// The code Microsoft Video 1 is stored under: what its compressor is asked for by and what FFmpeg's
// own muxer writes.
inline constexpr std::uint32_t MsVideo1FourCC = MakeFourCC('M', 'S', 'V', 'C');

// Every code under which Microsoft Video 1 is stored: "MSVC" in either case, and "CRAM", what older
// files carry.
constexpr bool IsMsVideo1Code(std::uint32_t code) {
    return code == MsVideo1FourCC || code == MakeFourCC('m', 's', 'v', 'c') ||
           code == MakeFourCC('C', 'R', 'A', 'M') || code == MakeFourCC('c', 'r', 'a', 'm');
}
