// The loaders' 24-bit bitmap as the engine's public pixel view, so that the CLI and the window
// hand readBarcodes the pixels they loaded without copying them.
#pragma once

#include <cstddef>

#include <tavoli/ImageView.h>

#include "engine/Platform/Bitmap.h"

namespace tavoli::imageio {

// A view of `bitmap`'s blue, green, red rows. The view borrows the pixels: it is valid while
// `bitmap` lives and is not moved from. Never throws (a bitmap's sizes always fit a view).
[[nodiscard]] inline ImageView viewOf(const Platform::TBitmap& bitmap) {
  return ImageView(bitmap.pixels().data(), bitmap.Width(), bitmap.Height(), PixelFormat::BGR,
                   static_cast<std::ptrdiff_t>(bitmap.rowStride()));
}

}  // namespace tavoli::imageio
