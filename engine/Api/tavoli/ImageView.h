// Pixels the caller owns, described for the reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tavoli/Export.h"

namespace tavoli {

// Byte order of one pixel in memory.
enum class PixelFormat : std::uint8_t {
  Gray8,  // one byte, 0 black
  RGB,
  RGBA,
  BGR,
  BGRA,
};

// The number of bytes one pixel of `format` takes.
[[nodiscard]] constexpr int bytesPerPixel(PixelFormat format) noexcept {
  switch (format) {
    case PixelFormat::Gray8:
      return 1;
    case PixelFormat::RGB:
    case PixelFormat::BGR:
      return 3;
    case PixelFormat::RGBA:
    case PixelFormat::BGRA:
      return 4;
  }
  return 1;
}

// A picture in memory that the caller owns and keeps alive while it is read: rows top to bottom,
// `rowStride` bytes apart. Cheap to copy; never copies the pixels. A tightly packed grey picture
// is read in place; other layouts are converted to grey once per read.
class TAVOLI_EXPORT ImageView {
 public:
  // `rowStride` 0 means rows packed without padding. Throws std::invalid_argument when a side is
  // negative, when `pixels` is null for a non-empty picture, or when `rowStride` is smaller than
  // a row of pixels. A picture with a zero side is valid and holds nothing.
  ImageView(const std::uint8_t* pixels, int width, int height, PixelFormat format,
            std::ptrdiff_t rowStride = 0);

  [[nodiscard]] const std::uint8_t* data() const noexcept { return FPixels; }

  [[nodiscard]] int width() const noexcept { return FWidth; }

  [[nodiscard]] int height() const noexcept { return FHeight; }

  [[nodiscard]] PixelFormat format() const noexcept { return FFormat; }

  [[nodiscard]] std::ptrdiff_t rowStride() const noexcept { return FRowStride; }

  // The first byte of row y. REQUIRES: 0 <= y < height().
  [[nodiscard]] const std::uint8_t* row(int y) const noexcept {
    return FPixels + static_cast<std::ptrdiff_t>(y) * FRowStride;
  }

 private:
  const std::uint8_t* FPixels;
  int FWidth;
  int FHeight;
  PixelFormat FFormat;
  std::ptrdiff_t FRowStride;
};

}  // namespace tavoli
