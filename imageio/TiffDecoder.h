// TIFF files through libtiff: every page (directory), whatever its compression (G3/G4 fax, LZW,
// Deflate, JPEG, PackBits…) and pixel layout (bilevel, grey, palette, RGB, CMYK, 8 or 16 bits).
#pragma once

#include <cstdint>
#include <span>

#include "imageio/ImageLoader.h"

namespace tavoli::imageio {

// Decodes the pages of a TIFF file held in memory and hands each to `sink`, numbered from 1 in
// file order; only the first when `firstPageOnly`. Reduced-resolution pages (thumbnails) are
// skipped but keep their number. Pages are read in bands, so libtiff's working memory stays a
// small part of the picture's. Throws EImageLoadError: "invalid TIFF data: <libtiff's words>",
// "truncated TIFF data", "unsupported TIFF page N: <why>", "TIFF of N pages exceeds the limit of
// M pages" (before any page is decoded), or a size error of checkPictureSize.
void decodeTiff(std::span<const std::uint8_t> bytes, const LoadOptions& options, bool firstPageOnly,
                const PageSink& sink);

}  // namespace tavoli::imageio
