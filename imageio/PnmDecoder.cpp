#include "imageio/PnmDecoder.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

// Larger header numbers are refused anyway; saturating here keeps the parse free of overflow.
constexpr std::int64_t kNumberCap = std::int64_t{1} << 40;

[[noreturn]] void truncated() {
  throw EImageLoadError("truncated PNM data");
}

constexpr bool isSpace(std::uint8_t c) noexcept {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr bool isDigit(std::uint8_t c) noexcept {
  return c >= '0' && c <= '9';
}

class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : FBytes(bytes) {}

  [[nodiscard]] std::size_t position() const noexcept { return FPosition; }

  [[nodiscard]] std::size_t remaining() const noexcept { return FBytes.size() - FPosition; }

  // Skips whitespace and comments ('#' to the end of the line); returns false at the end.
  bool skipSeparators() noexcept {
    while (FPosition < FBytes.size()) {
      const std::uint8_t c = FBytes[FPosition];
      if (c == '#') {
        while (FPosition < FBytes.size() && FBytes[FPosition] != '\n' &&
               FBytes[FPosition] != '\r') {
          ++FPosition;
        }
      } else if (isSpace(c)) {
        ++FPosition;
      } else {
        return true;
      }
    }
    return false;
  }

  // The next decimal number after separators, or -1 when something else comes first; throws
  // "truncated PNM data" at the end of the data.
  std::int64_t number() {
    if (!skipSeparators()) {
      truncated();
    }
    if (!isDigit(FBytes[FPosition])) {
      return -1;
    }
    std::int64_t value = 0;
    while (FPosition < FBytes.size() && isDigit(FBytes[FPosition])) {
      value = std::min(value * 10 + (FBytes[FPosition] - '0'), kNumberCap);
      ++FPosition;
    }
    return value;
  }

  // A plain PBM pixel is one character '0' or '1', separators optional.
  std::int64_t bit() {
    if (!skipSeparators()) {
      truncated();
    }
    const std::uint8_t c = FBytes[FPosition++];
    return c == '0' || c == '1' ? c - '0' : -1;
  }

  // Raw data starts after exactly one whitespace character.
  void skipSingleSpace() {
    if (FPosition >= FBytes.size()) {
      truncated();
    }
    if (!isSpace(FBytes[FPosition])) {
      throw EImageLoadError("invalid PNM header");
    }
    ++FPosition;
  }

  [[nodiscard]] std::uint32_t rawSample(std::size_t size) noexcept {
    std::uint32_t value = FBytes[FPosition++];
    if (size == 2) {
      value = value << 8 | FBytes[FPosition++];
    }
    return value;
  }

  [[nodiscard]] std::uint8_t rawByte() noexcept { return FBytes[FPosition++]; }

 private:
  std::span<const std::uint8_t> FBytes;
  std::size_t FPosition = 0;
};

}  // namespace

Platform::TBitmap decodePnm(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6') {
    throw EImageLoadError("invalid PNM header");
  }
  const int kind = bytes[1] - '0';
  const bool plain = kind <= 3;
  const bool bilevel = kind == 1 || kind == 4;
  const std::int64_t samplesPerPixel = kind == 3 || kind == 6 ? 3 : 1;
  Cursor cursor(bytes.subspan(2));
  const std::int64_t width = cursor.number();
  const std::int64_t height = cursor.number();
  const std::int64_t maxval = bilevel ? 1 : cursor.number();
  if (width < 0 || height < 0 || maxval < 1 || maxval > 65535) {
    throw EImageLoadError("invalid PNM header");
  }
  checkPictureSize(width, height, options);

  // Refuse data too short for the declared size before allocating: a raw file needs every
  // byte, a plain one at least a character per sample.
  const std::int64_t samples = width * height * samplesPerPixel;
  const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
  std::int64_t leastBytes = samples;
  if (!plain) {
    cursor.skipSingleSpace();
    leastBytes =
        kind == 4 ? (width + 7) / 8 * height : samples * static_cast<std::int64_t>(sampleBytes);
  }
  if (static_cast<std::int64_t>(cursor.remaining()) < leastBytes) {
    truncated();
  }

  const auto scale = [maxval](std::int64_t sample) {
    if (sample < 0) {
      throw EImageLoadError("invalid PNM data: expected a number");
    }
    if (sample > maxval) {
      throw EImageLoadError("invalid PNM data: sample above maxval");
    }
    return static_cast<std::uint8_t>((sample * 255 + maxval / 2) / maxval);
  };
  Platform::TBitmap bitmap = makeBitmap(width, height);
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* target = bitmap.ScanLine(y).data();
    std::uint8_t packedBits = 0;
    for (std::int64_t x = 0; x < width; ++x, target += 3) {
      if (bilevel) {
        std::int64_t black = 0;
        if (plain) {
          black = cursor.bit();
          if (black < 0) {
            throw EImageLoadError("invalid PNM data: expected 0 or 1");
          }
        } else {
          // Rows are packed most significant bit first and start on a byte boundary.
          if (x % 8 == 0) {
            packedBits = cursor.rawByte();
          }
          black = (packedBits >> (7 - x % 8)) & 1;
        }
        const std::uint8_t value = black != 0 ? 0 : 255;
        target[0] = target[1] = target[2] = value;
        continue;
      }
      std::uint8_t rgb[3] = {0, 0, 0};
      for (std::int64_t s = 0; s < samplesPerPixel; ++s) {
        rgb[s] = scale(plain ? cursor.number() : cursor.rawSample(sampleBytes));
      }
      if (samplesPerPixel == 1) {
        rgb[1] = rgb[2] = rgb[0];
      }
      target[0] = rgb[2];
      target[1] = rgb[1];
      target[2] = rgb[0];
    }
  }
  return bitmap;
}

}  // namespace tavoli::imageio
