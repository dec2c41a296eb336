/*
 * Copies pictures between QImage and the engine's bitmap, one row at a time. Both directions swap
 * the first and third colour bytes, because the bitmap stores blue first and the QImage formats
 * used here store red first. toBitmap also flattens alpha through overWhite.
 */
#include "app/BitmapConversion.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <stdexcept>
#include <string>

namespace tavoli::app {

namespace {

// The loaders' rounding of value·alpha + white·(1 − alpha); kept identical so that pasting and
// loading the same picture scan the same pixels.
constexpr std::uint8_t overWhite(std::uint8_t value, std::uint8_t alpha) noexcept {
  // Adding 127 before dividing by 255 rounds to nearest: value 100 at alpha 128 gives 12800 +
  // 32385 = 45185, then 45312 / 255 = 177. The sum never exceeds 65025, so the result fits a byte.
  const std::uint32_t mixed = std::uint32_t{value} * alpha + 255u * (255u - alpha);
  return static_cast<std::uint8_t>((mixed + 127u) / 255u);
}

}  // namespace

QImage toQImage(const Platform::TBitmap& bitmap) {
  if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
    return {};
  }
  QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB888);
  if (image.isNull()) {
    throw std::bad_alloc();
  }
  const auto width = static_cast<std::size_t>(bitmap.Width());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::span<const std::uint8_t> bgr = bitmap.ScanLine(y);
    // Asks for each row's start because QImage pads rows to four bytes: three pixels take 9 bytes
    // but the next row starts at 12.
    std::uint8_t* rgb = image.scanLine(y);
    for (std::size_t x = 0; x < width; ++x) {
      rgb[3 * x] = bgr[3 * x + 2];
      rgb[3 * x + 1] = bgr[3 * x + 1];
      rgb[3 * x + 2] = bgr[3 * x];
    }
  }
  return image;
}

Platform::TBitmap toBitmap(const QImage& image) {
  if (image.isNull()) {
    return {};
  }
  // Checked before the conversion, which may allocate four bytes per pixel.
  if (!Platform::pictureSizeAcceptable(image.width(), image.height(),
                                       Platform::kDefaultMaxPixels)) {
    throw std::length_error("picture of " + std::to_string(image.width()) + " x " +
                            std::to_string(image.height()) + " pixels is too large");
  }
  // RGBA8888 has the same byte order on every machine, unlike ARGB32's 32-bit words.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  if (rgba.isNull()) {
    throw std::bad_alloc();
  }
  Platform::TBitmap bitmap(rgba.width(), rgba.height());
  const auto width = static_cast<std::size_t>(rgba.width());
  for (int y = 0; y < rgba.height(); ++y) {
    const std::uint8_t* source = rgba.constScanLine(y);
    const std::span<std::uint8_t> bgr = bitmap.ScanLine(y);
    for (std::size_t x = 0; x < width; ++x) {
      // RGBA8888 is not premultiplied, as overWhite needs, since it does the multiplying itself.
      const std::uint8_t alpha = source[4 * x + 3];
      bgr[3 * x] = overWhite(source[4 * x + 2], alpha);
      bgr[3 * x + 1] = overWhite(source[4 * x + 1], alpha);
      bgr[3 * x + 2] = overWhite(source[4 * x], alpha);
    }
  }
  return bitmap;
}

}  // namespace tavoli::app
