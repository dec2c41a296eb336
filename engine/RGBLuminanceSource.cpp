/*
 * Turns raw pixel bytes or a platform bitmap into an array of one grey byte per pixel, held by the
 * base class. The raw-byte constructor settles the layout first, guessing it from the bytes per
 * pixel when it is Unknown, then runs one converter over the whole buffer, parameterised by
 * channel offsets. Bitmaps take another path: an empty source is made first and its array is then
 * filled row by row. Arrays that are already grey are moved in without conversion.
 */
#include "engine/RGBLuminanceSource.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "engine/Common/GreyRows.h"
#include "engine/Exceptions.h"

namespace tavoli {

namespace {

constexpr std::string_view kUndeterminedFormat =
    "The bitmap format could not be determined. Please specify the correct value.";

// ITU-R BT.601 weights in 16-bit fixed point: 0.2985, 0.5882, 0.1133 (sum 65536).
constexpr std::uint32_t weightedLuminance(std::uint32_t red, std::uint32_t green,
                                          std::uint32_t blue) noexcept {
  // The weights sum to 65536, so white stays exactly 255, and the largest sum, 255 · 65536, fits
  // in 32 bits. The shift truncates.
  return (19562u * red + 38550u * green + 7424u * blue) >> 16;
}

// Lays a pixel of coverage `alpha` over white: A·L/255 + (255 − A), computed in /256 steps.
constexpr std::uint32_t blendOverWhite(std::uint32_t luminance, std::uint32_t alpha) noexcept {
  // Needs alpha of at most 255, or the unsigned subtraction wraps. Black at alpha 128 gives 0 +
  // (32385 >> 8) = 126.
  return ((alpha * luminance) >> 8) + ((65025u - 255u * alpha) >> 8);
}

// Widens a 5-bit channel to 8 bits (31 → 255, 0 → 0) by v · 527 / 64, rounded.
constexpr std::uint32_t expandFiveBits(std::uint32_t value) noexcept {
  return (value * 527u + 23u) >> 6;
}

static_assert(expandFiveBits(31) == 255 && expandFiveBits(0) == 0 && expandFiveBits(16) == 132);
// Dividing by 256 instead of 255 makes both a fully transparent pixel and opaque white come out as
// 254, not 255.
static_assert(blendOverWhite(0, 0) == 254 && blendOverWhite(255, 255) == 254);

// Converts whole pixels of `BytesPerPixel` bytes, as many as both the input and the output hold.
template <std::size_t BytesPerPixel, typename Convert>
void convertPixels(std::span<const std::uint8_t> raw, std::span<std::uint8_t> out,
                   Convert convert) noexcept {
  // A short input leaves the rest of the output as it was, and a trailing partial pixel or surplus
  // bytes are ignored, so neither buffer is overrun.
  const std::size_t count = std::min(raw.size() / BytesPerPixel, out.size());
  const std::uint8_t* pixel = raw.data();
  std::uint8_t* target = out.data();
  for (std::size_t i = 0; i < count; ++i, pixel += BytesPerPixel) {
    target[i] = static_cast<std::uint8_t>(convert(pixel));
  }
}

TBitmapFormat guessFormat(std::size_t byteCount, int width, int height) {
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // An empty picture says nothing about its layout (and would divide by zero).
  if (pixels == 0) {
    throw EArgumentException(std::string(kUndeterminedFormat));
  }
  // Integer division tolerates some surplus: 350 bytes for 10 × 10 pixels still give 3. Fewer
  // bytes than pixels give 0 and throw.
  switch (byteCount / pixels) {
    case 1:
      return TBitmapFormat::Gray8;
    case 2:
      return TBitmapFormat::RGB565;
    case 3:
      return TBitmapFormat::RGB24;
    // Four bytes are taken as colour plus an ignored byte; a caller whose pixels carry alpha has
    // to name the format.
    case 4:
      return TBitmapFormat::RGB32;
    default:
      throw EArgumentException(std::string(kUndeterminedFormat));
  }
}

}  // namespace

std::string bitmapFormatName(TBitmapFormat format) {
  // Indexed by the enum's numeric value, so the order here must follow the enum. Values past the
  // end come back as their number.
  static constexpr std::array<std::string_view, 10> kNames = {"Unknown", "Gray8", "RGB24", "RGB32",
                                                              "ARGB32",  "BGR24", "BGR32", "BGRA32",
                                                              "RGB565",  "RGBA32"};
  const auto index = static_cast<std::size_t>(format);
  return index < kNames.size() ? std::string(kNames[index]) : std::to_string(index);
}

TRGBLuminanceSource::TRGBLuminanceSource(int width, int height)
    : TBaseLuminanceSource(width, height) {}

// Takes over a finished grey array by move, with no conversion.
TRGBLuminanceSource::TRGBLuminanceSource(TAdoptKey, std::vector<std::uint8_t> luminanceArray,
                                         int width, int height) noexcept
    : TBaseLuminanceSource(TAdoptLuminances{}, std::move(luminanceArray), width, height) {}

TRGBLuminanceSource::TRGBLuminanceSource(std::span<const std::uint8_t> rgbRawBytes, int width,
                                         int height, TBitmapFormat bitmapFormat)
    : TBaseLuminanceSource(width, height) {
  // Must come before the switch, which has no case for Unknown.
  if (bitmapFormat == TBitmapFormat::Unknown) {
    bitmapFormat = guessFormat(rgbRawBytes.size(), width, height);
  }
  const std::span<std::uint8_t> out = luminances;
  const auto rgb = [](std::size_t r, std::size_t g, std::size_t b) {
    // Captures the offsets by value because this converter outlives the call that made it. Offsets
    // are byte positions in memory and must stay below the pixel size given to convertPixels.
    return [=](const std::uint8_t* p) {
      return weightedLuminance(p[r], p[g], p[b]);
    };
  };
  const auto rgba = [](std::size_t r, std::size_t g, std::size_t b, std::size_t a) {
    return [=](const std::uint8_t* p) {
      return blendOverWhite(weightedLuminance(p[r], p[g], p[b]), p[a]);
    };
  };
  switch (bitmapFormat) {
    case TBitmapFormat::Gray8:
      convertPixels<1>(rgbRawBytes, out, [](const std::uint8_t* p) { return *p; });
      break;
    case TBitmapFormat::RGB24:
      convertPixels<3>(rgbRawBytes, out, rgb(0, 1, 2));
      break;
    case TBitmapFormat::RGB32:
      convertPixels<4>(rgbRawBytes, out, rgb(0, 1, 2));
      break;
    case TBitmapFormat::BGR24:
      convertPixels<3>(rgbRawBytes, out, rgb(2, 1, 0));
      break;
    case TBitmapFormat::BGR32:
      convertPixels<4>(rgbRawBytes, out, rgb(2, 1, 0));
      break;
    case TBitmapFormat::ARGB32:
      convertPixels<4>(rgbRawBytes, out, rgba(1, 2, 3, 0));
      break;
    case TBitmapFormat::BGRA32:
      convertPixels<4>(rgbRawBytes, out, rgba(2, 1, 0, 3));
      break;
    case TBitmapFormat::RGBA32:
      convertPixels<4>(rgbRawBytes, out, rgba(0, 1, 2, 3));
      break;
    case TBitmapFormat::RGB565:
      // Channels as this layout has always been read here: blue in bits 0-4, green in bits
      // 5-9 and red in bits 10-14 of the little-endian 16-bit value.
      convertPixels<2>(rgbRawBytes, out, [](const std::uint8_t* p) {
        const std::uint32_t b0 = p[0];
        const std::uint32_t b1 = p[1];
        const std::uint32_t blue = b0 & 31u;
        // Green straddles both bytes: b0 = 0xE0 and b1 = 0x03 give 7 | 24 = 31, which widens to
        // 255 and, with red and blue 0, yields luminance 149.
        const std::uint32_t green = ((b0 & 224u) >> 5) | ((b1 & 3u) << 3);
        // The mask drops bit 15, which belongs to no channel here.
        const std::uint32_t red = (b1 >> 2) & 31u;
        return weightedLuminance(expandFiveBits(red), expandFiveBits(green), expandFiveBits(blue));
      });
      break;
    default:
      throw EArgumentException("The bitmap format isn't supported." +
                               bitmapFormatName(bitmapFormat));
  }
}

std::shared_ptr<TRGBLuminanceSource> TRGBLuminanceSource::CreateFromBitmap(
    const Platform::TBitmap& sourceBitmap) {
  const int width = sourceBitmap.Width();
  const int height = sourceBitmap.Height();
  auto source = std::make_shared<TRGBLuminanceSource>(width, height);
  const auto rowWidth = static_cast<std::size_t>(width);
  std::uint8_t* out = source->luminances.data();
  // The output rows are packed, so the target advances by the width alone, while each source row
  // is looked up afresh through ScanLine.
  for (int y = 0; y < height; ++y, out += rowWidth) {
    // Scan lines hold blue, green, red.
    Common::toGreyRow(PixelFormat::BGR, sourceBitmap.ScanLine(y).data(), out, rowWidth);
  }
  return source;
}

TBitmapFormat TRGBLuminanceSource::BitmapFormat() const {
  // The own array holds one byte per pixel, so only an empty picture is undetermined.
  return luminances.empty() ? TBitmapFormat::Unknown : TBitmapFormat::Gray8;
}

TLuminanceSourcePtr TRGBLuminanceSource::CreateLuminanceSource(
    std::vector<std::uint8_t> luminanceArray, int width, int height) const {
  // The array is moved all the way through, so the new source owns it and shares no pixels with
  // this one.
  return std::make_shared<TRGBLuminanceSource>(TAdoptKey{}, std::move(luminanceArray), width,
                                               height);
}

}  // namespace tavoli
