/*
 * Keeps a picture as one unpadded, row-major byte array and derives other pictures from it.
 * Cropping and both rotations fill a fresh array and hand it to CreateLuminanceSource, which lets
 * the concrete class decide the type of the result. Inversion copies no pixels and wraps this
 * source instead. Each path must keep the array length equal to width × height, because row access
 * computes its offsets from the width alone.
 */
#include "engine/BaseLuminanceSource.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/Exceptions.h"
#include "engine/InvertedLuminanceSource.h"
#include "engine/PictureTurn.h"

namespace tavoli {

namespace {

// Negative sizes would turn into enormous allocations; zero sizes are a valid empty picture.
int checkedSide(int side) {
  if (side < 0) {
    throw EArgumentException("Width and height must not be negative.");
  }
  return side;
}

std::size_t pixelCount(int width, int height) noexcept {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

// The base class is initialized before the members, so checkedSide rejects a negative side before
// pixelCount converts it to an unsigned size.
TBaseLuminanceSource::TBaseLuminanceSource(int width, int height)
    : TLuminanceSource(checkedSide(width), checkedSide(height)),
      luminances(pixelCount(width, height), 0) {}

// Pixels the array does not reach stay 0: a 4 × 2 picture given 6 bytes keeps its last two pixels
// at 0, and bytes beyond the eighth would be ignored.
TBaseLuminanceSource::TBaseLuminanceSource(std::span<const std::uint8_t> luminanceArray, int width,
                                           int height)
    : TBaseLuminanceSource(width, height) {
  std::copy_n(luminanceArray.begin(), std::min(luminanceArray.size(), luminances.size()),
              luminances.begin());
}

TBaseLuminanceSource::TBaseLuminanceSource(TAdoptLuminances,
                                           std::vector<std::uint8_t> luminanceArray, int width,
                                           int height) noexcept
    : TLuminanceSource(width, height), luminances(std::move(luminanceArray)) {
  // Tests the member because the parameter has already been moved from.
  assert(width >= 0 && height >= 0 && luminances.size() == pixelCount(width, height));
}

std::span<const std::uint8_t> TBaseLuminanceSource::Matrix() const {
  return luminances;
}

std::span<const std::uint8_t> TBaseLuminanceSource::getRow(int y,
                                                           std::vector<std::uint8_t>& row) const {
  assert(y >= 0 && y < Height());
  const auto width = static_cast<std::size_t>(Width());
  // The buffer grows but never shrinks, so one buffer can serve row after row. A longer one keeps
  // old bytes past the width, which is why the returned span is cut to the width.
  if (row.size() < width) {
    row.resize(width);
  }
  std::copy_n(luminances.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width),
              width, row.begin());
  return {row.data(), width};
}

TLuminanceSourcePtr TBaseLuminanceSource::crop(int left, int top, int width, int height) const {
  // Sums in 64 bits so that no combination of ints can wrap past the check.
  if (left < 0 || top < 0 || width < 0 || height < 0 || std::int64_t{left} + width > Width() ||
      std::int64_t{top} + height > Height()) {
    throw EArgumentException("Crop rectangle does not fit within image data.");
  }
  const auto sourceWidth = static_cast<std::size_t>(Width());
  const auto cropWidth = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> cropped(pixelCount(width, height));
  // With a source 10 wide, left 1 and top 2 start at byte 2 × 10 + 1 = 21, and the next row of the
  // rectangle starts at 31.
  const std::uint8_t* from = luminances.data() + static_cast<std::size_t>(top) * sourceWidth +
                             static_cast<std::size_t>(left);
  for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r, from += sourceWidth) {
    std::copy_n(from, cropWidth, cropped.begin() + static_cast<std::ptrdiff_t>(r * cropWidth));
  }
  return CreateLuminanceSource(std::move(cropped), width, height);
}

TLuminanceSourcePtr TBaseLuminanceSource::invert() const {
  // Needs a shared_ptr that already owns this object; without one, shared_from_this throws
  // std::bad_weak_ptr.
  return std::make_shared<TInvertedLuminanceSource>(shared_from_this());
}

bool TBaseLuminanceSource::RotateSupported() const {
  return true;
}

bool TBaseLuminanceSource::CropSupported() const {
  return true;
}

bool TBaseLuminanceSource::InversionSupported() const {
  return true;
}

TLuminanceSourcePtr TBaseLuminanceSource::rotateCounterClockwise() const {
  const auto width = static_cast<std::size_t>(Width());
  const auto height = static_cast<std::size_t>(Height());
  std::vector<std::uint8_t> rotated(width * height);
  // Old (x, y) goes to new (y, width − 1 − x) in a picture `height` wide.
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* from = luminances.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) {
      // In a picture 3 wide and 2 high, the top right pixel (2, 0) lands at index (3 − 1 − 2) × 2
      // + 0 = 0, and the bottom left (0, 1) at 2 × 2 + 1 = 5, the last.
      rotated[(width - 1 - x) * height + y] = from[x];
    }
  }
  return CreateLuminanceSource(std::move(rotated), Height(), Width());
}

TLuminanceSourcePtr TBaseLuminanceSource::rotateCounterClockwise45() const {
  const TPictureTurn turn(Width(), Height(), 45.0);
  std::vector<std::uint8_t> turned(static_cast<std::size_t>(turn.pixels()));
  turn.turn(luminances.data(), turned.data(), 255);
  // The canvas differs in size from this picture, so the sides must come from the same turn object
  // that sized the array.
  return CreateLuminanceSource(std::move(turned), turn.width(), turn.height());
}

}  // namespace tavoli
