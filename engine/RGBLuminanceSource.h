// Greyscale from a 24-bit picture or from raw pixel bytes in one of the common layouts.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/BaseLuminanceSource.h"
#include "engine/Platform/Bitmap.h"

namespace tavoli {

// Byte layouts of raw pixels, named by their byte order in memory.
enum class TBitmapFormat : std::uint8_t {
  Unknown,
  Gray8,
  RGB24,
  RGB32,
  ARGB32,
  BGR24,
  BGR32,
  BGRA32,
  RGB565,
  RGBA32
};

// The enumerator's name ("RGB565"), or its number for a value outside the enumeration.
[[nodiscard]] std::string bitmapFormatName(TBitmapFormat format);

// The array-backed source the scan manager builds from the picture. Create with
// std::make_shared (see TLuminanceSource).
class TRGBLuminanceSource final : public TBaseLuminanceSource {
  // Lets CreateLuminanceSource reach the adopting constructor through std::make_shared while
  // nobody else can.
  struct TAdoptKey {
    explicit TAdoptKey() = default;
  };

 public:
  // All luminances 0. Throws EArgumentException "Width and height must not be negative.".
  TRGBLuminanceSource(int width, int height);

  // Converts raw pixels; a trailing partial pixel and pixels beyond width × height are ignored,
  // and missing pixels stay 0. With `Unknown` the layout is guessed from the bytes per pixel
  // (1 Gray8, 2 RGB565, 3 RGB24, 4 RGB32). Throws EArgumentException:
  // "Width and height must not be negative." for a negative size;
  // "The bitmap format could not be determined. Please specify the correct value." when the
  // guess fails, including for an empty (zero-pixel) picture;
  // "The bitmap format isn't supported." followed by the format's name for a value outside the
  // enumeration.
  TRGBLuminanceSource(std::span<const std::uint8_t> rgbRawBytes, int width, int height,
                      TBitmapFormat bitmapFormat = TBitmapFormat::RGB24);

  // Internal: takes over a finished luminance array (crop, rotation).
  TRGBLuminanceSource(TAdoptKey, std::vector<std::uint8_t> luminanceArray, int width,
                      int height) noexcept;

  // Greyscale of the whole bitmap, its size taken from the bitmap itself; the bitmap is only
  // read.
  [[nodiscard]] static std::shared_ptr<TRGBLuminanceSource> CreateFromBitmap(
      const Platform::TBitmap& sourceBitmap);

  // The layout of the source's own array: Gray8, or Unknown for an empty picture.
  [[nodiscard]] TBitmapFormat BitmapFormat() const;

  [[nodiscard]] TLuminanceSourcePtr CreateLuminanceSource(std::vector<std::uint8_t> luminanceArray,
                                                          int width, int height) const override;
};

}  // namespace tavoli
