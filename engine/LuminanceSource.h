// The greyscale view of a picture that the binarizers read: 0 is black, 255 is white.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tavoli {

class TLuminanceSource;

// Sources are shared: an inverted view keeps its delegate alive, and inverting an inverted view
// hands back the delegate itself rather than a copy. They are immutable once built.
using TLuminanceSourcePtr = std::shared_ptr<const TLuminanceSource>;

// A read-only width × height greyscale picture, rows top to bottom, pixels left to right.
// Derived views (crop, invert, rotations) are new sources built through shared_from_this(), so
// every source must be created with std::make_shared (a source on the stack or in a unique_ptr
// throws std::bad_weak_ptr from those operations). Sources may be read from several threads
// at once.
class TLuminanceSource : public std::enable_shared_from_this<TLuminanceSource> {
 public:
  virtual ~TLuminanceSource();
  TLuminanceSource(const TLuminanceSource&) = delete;
  TLuminanceSource& operator=(const TLuminanceSource&) = delete;

  [[nodiscard]] int Width() const noexcept { return FWidth; }

  [[nodiscard]] int Height() const noexcept { return FHeight; }

  // The whole picture, Width() × Height() bytes row after row; valid while the source lives.
  [[nodiscard]] virtual std::span<const std::uint8_t> Matrix() const = 0;

  // Writes row y into `row` (grown to Width() bytes when shorter; longer buffers keep their
  // extra bytes) and returns its first Width() bytes, valid until `row` is changed.
  // REQUIRES: 0 <= y < Height().
  virtual std::span<const std::uint8_t> getRow(int y, std::vector<std::uint8_t>& row) const = 0;

  // A new source showing the rectangle. Throws ENotImplementedException
  // "This luminance source does not support cropping." unless overridden.
  [[nodiscard]] virtual TLuminanceSourcePtr crop(int left, int top, int width, int height) const;

  // A source with every value v replaced by 255 − v. Throws ENotImplementedException
  // "This luminance source does not support inversion." unless overridden.
  [[nodiscard]] virtual TLuminanceSourcePtr invert() const;

  [[nodiscard]] virtual bool RotateSupported() const;
  [[nodiscard]] virtual bool CropSupported() const;
  [[nodiscard]] virtual bool InversionSupported() const;

  // The picture turned by 90 degrees counter-clockwise. Throws ENotImplementedException
  // "This luminance source does not support rotation." unless overridden.
  [[nodiscard]] virtual TLuminanceSourcePtr rotateCounterClockwise() const;

  // The picture turned counter-clockwise by 45 degrees. Throws ENotImplementedException "This
  // luminance source does not support rotation by 45 degrees." unless overridden (the
  // array-backed sources do).
  [[nodiscard]] virtual TLuminanceSourcePtr rotateCounterClockwise45() const;

  // A coarse picture: per pixel "#" below 64, "+" below 128, "." below 192, else a space; each
  // row ends with "\n".
  [[nodiscard]] virtual std::string ToString() const;

 protected:
  // REQUIRES: width >= 0, height >= 0 (derived constructors check).
  TLuminanceSource(int width, int height) noexcept : FWidth(width), FHeight(height) {}

 private:
  int FWidth;
  int FHeight;
};

}  // namespace tavoli
