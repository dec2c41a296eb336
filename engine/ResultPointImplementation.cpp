/*
 * Keeps each coordinate twice, as a float for geometry and comparison and as four bytes for the
 * hash. The constructor and the setters write both forms together, so the hash follows the current
 * coordinates. The printed text is cached apart from them.
 */
#include "engine/ResultPointImplementation.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/Exceptions.h"

namespace tavoli {
namespace {

// Shifts make the byte order the same on every machine: 1.0f is 0x3F800000 and gives 00 00 80 3F.
std::array<std::uint8_t, 4> littleEndianBytes(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
          static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

// Reads those bytes from the opposite end, so the pattern comes out swapped: 1.0f gives
// 0x0000803F, which is 32831.
std::uint32_t bigEndianNumber(const std::array<std::uint8_t, 4>& bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
         (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

// General floating format without the C locale, so a decimal comma never appears.
void appendFloat(std::string& out, float value) {
  char buffer[32];
  const auto [end, error] =
      std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::general);
  // If the conversion fails, the range is empty and nothing is appended.
  out.append(buffer, error == std::errc() ? end : buffer);
}

}  // namespace

TResultPoint::TResultPoint(float pX, float pY)
    : Fx(pX), Fy(pY), bytesX(littleEndianBytes(pX)), bytesY(littleEndianBytes(pY)) {}

void TResultPoint::setX(float value) {
  // 0.0f and -0.0f compare equal, so setting one over the other keeps the old sign in both forms.
  if (value != Fx || std::isnan(value) || std::isnan(Fx)) {
    Fx = value;
    bytesX = littleEndianBytes(value);
  }
}

void TResultPoint::setY(float value) {
  if (value != Fy || std::isnan(value) || std::isnan(Fy)) {
    Fy = value;
    bytesY = littleEndianBytes(value);
  }
}

bool TResultPoint::Equals(const IResultPoint* other) const {
  if (other == nullptr) {
    return false;
  }
  // Classes derived from TResultPoint pass this cast too.
  const auto* point = dynamic_cast<const TResultPoint*>(other);
  if (point == nullptr) {
    throw EInvalidCastException();
  }
  return Fx == point->Fx && Fy == point->Fy;
}

std::int32_t TResultPoint::GetHashCode() const {
  // Unsigned arithmetic lets overflow wrap. The point (1, 0) gives 31 * 32831 + 0 = 1017761.
  const std::uint32_t hash = 31u * bigEndianNumber(bytesX) + bigEndianNumber(bytesY);
  return static_cast<std::int32_t>(hash);
}

std::string TResultPoint::ToString() const {
  // Empty means not built yet, as finished text has at least its brackets.
  if (FToString.empty()) {
    std::string text = "(";
    appendFloat(text, Fx);
    text += "),(";
    appendFloat(text, Fy);
    text += ')';
    FToString = std::move(text);
  }
  return FToString;
}

namespace TResultPointHelpers {

IResultPointPtr CreateResultPoint() {
  return std::make_shared<TResultPoint>();
}

IResultPointPtr CreateResultPoint(float pX, float pY) {
  return std::make_shared<TResultPoint>(pX, pY);
}

float distance(const IResultPoint& pattern1, const IResultPoint& pattern2) {
  // Widened before squaring: a difference of 1e20 squares to 1e40, which a float cannot hold.
  const double dx = static_cast<double>(pattern1.x()) - static_cast<double>(pattern2.x());
  const double dy = static_cast<double>(pattern1.y()) - static_cast<double>(pattern2.y());
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

}  // namespace TResultPointHelpers

}  // namespace tavoli
