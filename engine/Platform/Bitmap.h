// A picture as the engine receives it: 24 bits per pixel, rows of blue, green, red bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tavoli::Platform {

// Limits every picture must respect before anything is allocated for it. A side of at most
// 32 767 keeps every 32-bit sum of coordinates and indices in the engine in range.
inline constexpr std::int64_t kMaxPictureSide = 32767;
inline constexpr std::int64_t kDefaultMaxPixels = 100'000'000;

// True iff a width × height picture is within the side limit and `maxPixels`. Computed in 64
// bits, so any pair of 32-bit sizes may be asked about. Zero sizes are acceptable (an empty
// picture); negative ones are not.
[[nodiscard]] constexpr bool pictureSizeAcceptable(std::int64_t width, std::int64_t height,
                                                   std::int64_t maxPixels) noexcept {
  return width >= 0 && height >= 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= maxPixels;
}

// An owned 24-bit picture, rows top to bottom, no padding between rows. Move-only: pictures
// are large. The window and the loaders fill it; the scan manager reads it.
class TBitmap final {
 public:
  TBitmap() = default;

  // A black picture of width × height. Throws std::length_error when the size is outside
  // pictureSizeAcceptable(width, height, kMaxPictureSide²).
  TBitmap(int width, int height);

  TBitmap(TBitmap&&) noexcept = default;
  TBitmap& operator=(TBitmap&&) noexcept = default;
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  [[nodiscard]] int Width() const noexcept { return FWidth; }

  [[nodiscard]] int Height() const noexcept { return FHeight; }

  [[nodiscard]] std::size_t rowStride() const noexcept {
    return std::size_t{3} * static_cast<std::size_t>(FWidth);
  }

  // Row y's 3 × width bytes in blue, green, red order. REQUIRES: 0 <= y < Height().
  [[nodiscard]] std::span<std::uint8_t> ScanLine(int y) noexcept {
    return {FPixels.data() + static_cast<std::size_t>(y) * rowStride(), rowStride()};
  }

  [[nodiscard]] std::span<const std::uint8_t> ScanLine(int y) const noexcept {
    return {FPixels.data() + static_cast<std::size_t>(y) * rowStride(), rowStride()};
  }

  [[nodiscard]] std::span<const std::uint8_t> pixels() const noexcept { return FPixels; }

  [[nodiscard]] std::span<std::uint8_t> pixels() noexcept { return FPixels; }

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<std::uint8_t> FPixels;
};

}  // namespace tavoli::Platform
