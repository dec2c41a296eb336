// Conversions between Qt pictures and the engine's 24-bit bitmap.
#pragma once

#include <QImage>

#include "engine/Platform/Bitmap.h"

namespace tavoli::app {

// A copy of `bitmap` as a 24-bit QImage (red, green, blue bytes); a null QImage for an empty
// bitmap.
[[nodiscard]] QImage toQImage(const Platform::TBitmap& bitmap);

// A copy of `image` as a 24-bit bitmap, with transparent pixels laid over white exactly as the
// picture loaders do, so that a pasted picture reaches the engine with the same pixels as the
// same picture loaded from a PNG file. A null image gives an empty bitmap. Throws
// std::length_error "picture of W x H pixels is too large" when the picture exceeds the
// loaders' default limits.
[[nodiscard]] Platform::TBitmap toBitmap(const QImage& image);

}  // namespace tavoli::app
