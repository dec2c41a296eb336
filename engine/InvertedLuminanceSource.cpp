/*
 * Presents another luminance source as its negative by mapping each value v to 255 − v. Rows are
 * inverted in the caller's buffer on every getRow, while Matrix keeps one inverted copy for the
 * life of the object. Crops and rotations run on the delegate first and the result is wrapped
 * again, so an operation the delegate lacks throws the delegate's own exception.
 */
#include "engine/InvertedLuminanceSource.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/Exceptions.h"
#include "engine/Platform/HugePages.h"

namespace tavoli {

namespace {

const TLuminanceSource& nonNull(const TLuminanceSourcePtr& delegate) {
  if (!delegate) {
    throw EArgumentException("Delegate must be non-null.");
  }
  return *delegate;
}

std::uint8_t inverted(std::uint8_t value) noexcept {
  return static_cast<std::uint8_t>(255 - value);
}

}  // namespace

// The base is initialised before `delegate`, so the sizes are read from `wrapped` while it still
// holds the pointer.
TInvertedLuminanceSource::TInvertedLuminanceSource(TLuminanceSourcePtr wrapped)
    : TLuminanceSource(nonNull(wrapped).Width(), nonNull(wrapped).Height()),
      delegate(std::move(wrapped)) {}

std::span<const std::uint8_t> TInvertedLuminanceSource::Matrix() const {
  // If the build throws, the flag stays unset and the next call tries again.
  std::call_once(FInvertedMatrixBuilt, [this] {
    const std::span<const std::uint8_t> matrix = delegate->Matrix();
    invertedMatrix = Platform::largeVector<std::uint8_t>(matrix.size());
    std::transform(matrix.begin(), matrix.end(), invertedMatrix.begin(), inverted);
  });
  return invertedMatrix;
}

std::span<const std::uint8_t> TInvertedLuminanceSource::getRow(
    int y, std::vector<std::uint8_t>& row) const {
  delegate->getRow(y, row);
  const auto width = static_cast<std::size_t>(Width());
  // Works in place on what the delegate wrote; extra bytes of a longer buffer stay as they are.
  std::transform(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(width), row.begin(),
                 inverted);
  return {row.data(), width};
}

TLuminanceSourcePtr TInvertedLuminanceSource::crop(int left, int top, int width, int height) const {
  return std::make_shared<TInvertedLuminanceSource>(delegate->crop(left, top, width, height));
}

TLuminanceSourcePtr TInvertedLuminanceSource::rotateCounterClockwise() const {
  return std::make_shared<TInvertedLuminanceSource>(delegate->rotateCounterClockwise());
}

TLuminanceSourcePtr TInvertedLuminanceSource::rotateCounterClockwise45() const {
  return std::make_shared<TInvertedLuminanceSource>(delegate->rotateCounterClockwise45());
}

TLuminanceSourcePtr TInvertedLuminanceSource::invert() const {
  return delegate;
}

bool TInvertedLuminanceSource::RotateSupported() const {
  return delegate->RotateSupported();
}

bool TInvertedLuminanceSource::CropSupported() const {
  return delegate->CropSupported();
}

}  // namespace tavoli
