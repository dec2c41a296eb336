/*
 * Supplies the fallbacks of a luminance source: the optional operations throw and the support
 * queries answer false, so a derived source gains an operation only by overriding it. The text
 * picture is built from getRow alone and needs none of them.
 */
#include "engine/LuminanceSource.h"

#include <cstddef>

#include "engine/Exceptions.h"

namespace tavoli {

TLuminanceSource::~TLuminanceSource() = default;

TLuminanceSourcePtr TLuminanceSource::crop(int /*left*/, int /*top*/, int /*width*/,
                                           int /*height*/) const {
  throw ENotImplementedException("This luminance source does not support cropping.");
}

TLuminanceSourcePtr TLuminanceSource::invert() const {
  throw ENotImplementedException("This luminance source does not support inversion.");
}

bool TLuminanceSource::RotateSupported() const {
  return false;
}

bool TLuminanceSource::CropSupported() const {
  return false;
}

bool TLuminanceSource::InversionSupported() const {
  return false;
}

TLuminanceSourcePtr TLuminanceSource::rotateCounterClockwise() const {
  throw ENotImplementedException("This luminance source does not support rotation.");
}

TLuminanceSourcePtr TLuminanceSource::rotateCounterClockwise45() const {
  throw ENotImplementedException("This luminance source does not support rotation by 45 degrees.");
}

std::string TLuminanceSource::ToString() const {
  std::string text;
  // One more character per row holds the line end: a 3 × 2 picture reserves 8. Casting before the
  // arithmetic keeps a large picture from overflowing int.
  text.reserve((static_cast<std::size_t>(FWidth) + 1) * static_cast<std::size_t>(FHeight));
  std::vector<std::uint8_t> row;
  for (int y = 0; y < FHeight; ++y) {
    for (const std::uint8_t luminance : getRow(y, row)) {
      // Each limit belongs to the lighter class: 63 gives '#', 64 gives '+', 192 a space.
      if (luminance < 64) {
        text += '#';
      } else if (luminance < 128) {
        text += '+';
      } else if (luminance < 192) {
        text += '.';
      } else {
        text += ' ';
      }
    }
    text += '\n';
  }
  return text;
}

}  // namespace tavoli
