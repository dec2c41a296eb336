#include "engine/Api/ImageLuminance.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/BaseLuminanceSource.h"
#include "engine/Common/GreyRows.h"
#include "engine/InvertedLuminanceSource.h"
#include "engine/Platform/HugePages.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli::Api {
namespace {

// Grey pixels the caller owns, read in place. Derived views (turns, crops) are rare and copy
// into an array-backed source first.
class TGreyViewLuminanceSource final : public TLuminanceSource {
 public:
  TGreyViewLuminanceSource(const std::uint8_t* pixels, int width, int height) noexcept
      : TLuminanceSource(width, height), FPixels(pixels) {}

  [[nodiscard]] std::span<const std::uint8_t> Matrix() const override {
    return {FPixels, static_cast<std::size_t>(Width()) * static_cast<std::size_t>(Height())};
  }

  std::span<const std::uint8_t> getRow(int y, std::vector<std::uint8_t>& row) const override {
    const auto width = static_cast<std::size_t>(Width());
    if (row.size() < width) {
      row.resize(width);
    }
    const std::uint8_t* first = FPixels + static_cast<std::size_t>(y) * width;
    std::copy(first, first + width, row.begin());
    return {row.data(), width};
  }

  [[nodiscard]] TLuminanceSourcePtr crop(int left, int top, int width, int height) const override {
    return owned()->crop(left, top, width, height);
  }

  [[nodiscard]] TLuminanceSourcePtr invert() const override {
    return std::make_shared<TInvertedLuminanceSource>(shared_from_this());
  }

  [[nodiscard]] bool RotateSupported() const override { return true; }

  [[nodiscard]] bool CropSupported() const override { return true; }

  [[nodiscard]] bool InversionSupported() const override { return true; }

  [[nodiscard]] TLuminanceSourcePtr rotateCounterClockwise() const override {
    return owned()->rotateCounterClockwise();
  }

  [[nodiscard]] TLuminanceSourcePtr rotateCounterClockwise45() const override {
    return owned()->rotateCounterClockwise45();
  }

 private:
  [[nodiscard]] std::shared_ptr<TRGBLuminanceSource> owned() const {
    return std::make_shared<TRGBLuminanceSource>(Matrix(), Width(), Height(), TBitmapFormat::Gray8);
  }

  const std::uint8_t* FPixels;
};

// The greys of `image`, row after row. Built row by row at the end of an array only reserved:
// filling a picture's worth of bytes with zeros first costs about as much again.
std::vector<std::uint8_t> greyOf(const ImageView& image) {
  const auto rowWidth = static_cast<std::size_t>(image.width());
  std::vector<std::uint8_t> grey;
  grey.reserve(rowWidth * static_cast<std::size_t>(image.height()));
  Platform::preferHugePages(grey.data(), grey.capacity());
  std::vector<std::uint8_t> row(image.format() == PixelFormat::Gray8 ? 0 : rowWidth);
  for (int y = 0; y < image.height(); ++y) {
    const std::uint8_t* pixels = image.row(y);
    if (image.format() != PixelFormat::Gray8) {
      Common::toGreyRow(image.format(), pixels, row.data(), rowWidth);
      pixels = row.data();
    }
    grey.insert(grey.end(), pixels, pixels + rowWidth);
  }
  return grey;
}

// The grey of any other layout, converted once into the source's own array.
class TConvertedLuminanceSource final : public TBaseLuminanceSource {
 public:
  explicit TConvertedLuminanceSource(const ImageView& image)
      : TBaseLuminanceSource(TAdoptLuminances{}, greyOf(image), image.width(), image.height()) {}

  // Takes over a finished array (a crop or a turn of this source).
  TConvertedLuminanceSource(TAdoptLuminances adopt, std::vector<std::uint8_t> luminanceArray,
                            int width, int height) noexcept
      : TBaseLuminanceSource(adopt, std::move(luminanceArray), width, height) {}

  [[nodiscard]] TLuminanceSourcePtr CreateLuminanceSource(std::vector<std::uint8_t> luminanceArray,
                                                          int width, int height) const override {
    return std::make_shared<TConvertedLuminanceSource>(TAdoptLuminances{},
                                                       std::move(luminanceArray), width, height);
  }
};

}  // namespace

TLuminanceSourcePtr luminanceSourceFor(const ImageView& image) {
  if (image.format() == PixelFormat::Gray8 && image.rowStride() == image.width()) {
    return std::make_shared<TGreyViewLuminanceSource>(image.data(), image.width(), image.height());
  }
  return std::make_shared<TConvertedLuminanceSource>(image);
}

}  // namespace tavoli::Api
