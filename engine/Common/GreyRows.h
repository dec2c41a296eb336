// Rows of colour pixels to grey: one conversion for the engine's own bitmaps and for the
// pictures a library caller hands over.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavoli/ImageView.h"

namespace tavoli::Common {

// Writes the grey of each of the `width` pixels of `format` (not Gray8) from `pixel` to `out`:
// (3482 R + 11721 G + 1181 B) / 16384, rounded down. Byte shuffles do eight pixels at a time
// where the processor has AVX2.
void toGreyRow(PixelFormat format, const std::uint8_t* pixel, std::uint8_t* out,
               std::size_t width) noexcept;

}  // namespace tavoli::Common
