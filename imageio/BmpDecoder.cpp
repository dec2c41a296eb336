/*
 * Turns the headers of an uncompressed BMP into one Layout and then writes the stored rows out as
 * 24-bit blue, green, red rows. decodeBmp takes the Layout from readLayout, checks picture size,
 * pixel offset and the extent of the rows, and only then allocates the bitmap. The pixel helpers
 * do no bounds checks of their own, so they depend on that order. Depths up to 8 go through the
 * palette, 24 bits are copied, and 16 and 32 bits go through the Channel objects.
 */
#include "imageio/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <optional>
#include <string>

#include "imageio/ByteReading.h"
#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x and Windows 2.x: 16-bit sizes
constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitFields = 3;
constexpr std::uint32_t kCompressionJpeg = 4;
constexpr std::uint32_t kCompressionPng = 5;
constexpr std::uint32_t kCompressionAlphaBitFields = 6;

struct Colour {
  std::uint8_t blue = 0;
  std::uint8_t green = 0;
  std::uint8_t red = 0;
};

// One colour channel of a 16- or 32-bit pixel, scaled from its mask's width to 8 bits.
class Channel {
 public:
  Channel() = default;

  // The zero mask is handled apart because std::countr_zero(0) is 32, and shifting a 32-bit value
  // by 32 is undefined. Mask 0x03E0 gives a shift of 5 and a maximum of 31.
  explicit Channel(std::uint32_t mask)
      : FMask(mask),
        FShift(mask != 0 ? std::countr_zero(mask) : 0),
        FMaximum(mask != 0 ? mask >> FShift : 0) {}

  [[nodiscard]] bool present() const noexcept { return FMask != 0; }

  [[nodiscard]] bool anyBitSet(std::uint32_t pixel) const noexcept { return (pixel & FMask) != 0; }

  // Scales with rounding to nearest: in a 5-bit channel a raw 16 becomes (16 * 255 + 15) / 31 =
  // 132, and 31 becomes 255. The sum is done in 64 bits because a wide mask times 255 would
  // overflow 32.
  [[nodiscard]] std::uint8_t value(std::uint32_t pixel) const noexcept {
    // An absent channel reads as 0; this also keeps the division below from dividing by zero.
    if (FMaximum == 0) {
      return 0;
    }
    const std::uint64_t raw = (pixel & FMask) >> FShift;
    return static_cast<std::uint8_t>((raw * 255 + FMaximum / 2) / FMaximum);
  }

 private:
  std::uint32_t FMask = 0;
  int FShift = 0;
  std::uint64_t FMaximum = 0;
};

// The headers in one form, whichever header size the file has. The height is never negative, since
// the direction is kept in topDown.
struct Layout {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool topDown = false;
  std::uint32_t bitsPerPixel = 0;
  std::uint32_t compression = kCompressionNone;
  // First byte after the headers and any separate masks. It is set for every depth, because
  // decodeBmp also uses it as the lowest offset at which pixels may start.
  std::size_t paletteStart = 0;
  std::size_t paletteEntrySize = 4;
  // Zero in the file means a full palette; readLayout resolves that for depths up to 8.
  std::uint32_t colourCount = 0;
  std::array<Channel, 4> channels;  // blue, green, red, alpha
};

[[noreturn]] void truncated() {
  throw EImageLoadError("truncated BMP data");
}

// Turns the empty result of a bounds-checked read into the truncation error, so header fields can
// be read in single expressions.
std::uint32_t require(std::optional<std::uint32_t> value) {
  if (!value) {
    truncated();
  }
  return *value;
}

// Field offsets count from the start of the file, so they include the 14-byte file header: the
// width at 18 is byte 4 of the second header.
Layout readLayout(std::span<const std::uint8_t> bytes) {
  Layout layout;
  const std::uint32_t headerSize = require(readLe32(bytes, kFileHeaderSize));
  constexpr std::array<std::uint32_t, 6> kKnownSizes{kCoreHeaderSize, 40, 52, 56, 108, 124};
  if (std::find(kKnownSizes.begin(), kKnownSizes.end(), headerSize) == kKnownSizes.end()) {
    throw EImageLoadError("unsupported BMP header of " + std::to_string(headerSize) + " bytes");
  }
  if (bytes.size() < kFileHeaderSize + headerSize) {
    truncated();
  }
  // One offset serves both cases: masks that follow a 40-byte header and masks held inside a
  // longer one both begin at byte 54.
  std::size_t masksStart = kFileHeaderSize + 40;
  std::size_t afterMasks = kFileHeaderSize + headerSize;
  // This short header has no compression or colour count field, so the Layout defaults stand and
  // the rows are bottom-up. Its palette entries are 3 bytes, without the fourth byte of later
  // headers.
  if (headerSize == kCoreHeaderSize) {
    layout.width = require(readLe16(bytes, 18));
    layout.height = require(readLe16(bytes, 20));
    layout.bitsPerPixel = require(readLe16(bytes, 24));
    layout.paletteEntrySize = 3;
  } else {
    layout.width = static_cast<std::int32_t>(require(readLe32(bytes, 18)));
    const auto height = static_cast<std::int32_t>(require(readLe32(bytes, 22)));
    layout.topDown = height < 0;
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    layout.height = height < 0 ? -std::int64_t{height} : height;
    layout.bitsPerPixel = require(readLe16(bytes, 28));
    layout.compression = require(readLe32(bytes, 30));
    layout.colourCount = require(readLe32(bytes, 46));
  }

  switch (layout.compression) {
    case kCompressionNone:
      break;
    case kCompressionBitFields:
    case kCompressionAlphaBitFields: {
      if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 32) {
        throw EImageLoadError("invalid BMP header");
      }
      // A 52-byte header has room for three masks only; from 56 bytes on it holds the alpha mask
      // too.
      const bool withAlpha = layout.compression == kCompressionAlphaBitFields || headerSize >= 56;
      const std::size_t maskCount = withAlpha ? 4 : 3;
      // A 40-byte header is followed by the masks; later headers hold them.
      if (headerSize == 40) {
        // With three masks the palette or pixels start no earlier than byte 54 + 12 = 66.
        afterMasks += 4 * maskCount;
      }
      // Stored as red, green, blue, alpha; kept as blue, green, red, alpha.
      constexpr std::array<std::size_t, 4> kChannelOfMask{2, 1, 0, 3};
      for (std::size_t i = 0; i < maskCount; ++i) {
        layout.channels[kChannelOfMask[i]] = Channel(require(readLe32(bytes, masksStart + 4 * i)));
      }
      break;
    }
    case kCompressionRle8:
    case kCompressionRle4:
      throw EImageLoadError("unsupported BMP compression: run-length encoded");
    case kCompressionJpeg:
    case kCompressionPng:
      throw EImageLoadError("unsupported BMP compression: embedded JPEG or PNG");
    default:
      throw EImageLoadError("unsupported BMP compression " + std::to_string(layout.compression));
  }

  switch (layout.bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      const std::uint32_t full = 1u << layout.bitsPerPixel;
      // Capping at the number of values the depth can express (16 for 4 bits) keeps readPalette
      // within its 256 entries.
      layout.colourCount = layout.colourCount == 0 ? full : std::min(layout.colourCount, full);
      break;
    }
    case 16:
      if (layout.compression == kCompressionNone) {
        // Without masks a 16-bit pixel is five bits per colour, and its top bit is ignored: 0x7C00
        // is pure red.
        layout.channels = {Channel(0x001F), Channel(0x03E0), Channel(0x7C00), Channel()};
      }
      break;
    case 24:
      break;
    case 32:
      if (layout.compression == kCompressionNone) {
        // The fourth byte is taken as alpha only provisionally; decodeBmp drops it if no pixel
        // sets it.
        layout.channels = {Channel(0x000000FF), Channel(0x0000FF00), Channel(0x00FF0000),
                           Channel(0xFF000000)};
      }
      break;
    default:
      throw EImageLoadError("unsupported BMP bit depth " + std::to_string(layout.bitsPerPixel));
  }
  layout.paletteStart = afterMasks;
  return layout;
}

// Reads the palette that lies between the headers and the pixels; entries the file does not
// hold stay black.
std::array<Colour, 256> readPalette(std::span<const std::uint8_t> bytes, const Layout& layout,
                                    std::size_t pixelStart) {
  std::array<Colour, 256> palette{};
  for (std::size_t i = 0; i < layout.colourCount; ++i) {
    const std::size_t entry = layout.paletteStart + i * layout.paletteEntrySize;
    // Stops where the pixels begin, so pixel bytes are never taken for colours. Only three bytes
    // are needed, as the fourth of a 4-byte entry is not used.
    if (entry + 3 > pixelStart) {
      break;
    }
    palette[i] = {bytes[entry], bytes[entry + 1], bytes[entry + 2]};
  }
  return palette;
}

// Assembles a little-endian pixel byte by byte, which needs no alignment. Depths other than 16 are
// read as 32, so callers must pass one of the two.
std::uint32_t packedPixel(const std::uint8_t* row, std::int64_t x, std::uint32_t bitsPerPixel) {
  const auto offset = static_cast<std::size_t>(x) * (bitsPerPixel / 8);
  if (bitsPerPixel == 16) {
    return std::uint32_t{row[offset]} | std::uint32_t{row[offset + 1]} << 8;
  }
  return std::uint32_t{row[offset]} | std::uint32_t{row[offset + 1]} << 8 |
         std::uint32_t{row[offset + 2]} << 16 | std::uint32_t{row[offset + 3]} << 24;
}

std::uint32_t paletteIndex(const std::uint8_t* row, std::int64_t x, std::uint32_t bitsPerPixel) {
  // Pixels are packed from the most significant bits of each byte.
  const auto bit = static_cast<std::size_t>(x) * bitsPerPixel;
  // For 4 bits and x = 3 the pixel starts at bit 12, so the shift is 8 - 4 - 4 = 0 and the low
  // half of byte 1 is taken.
  const std::uint32_t shift = 8 - bitsPerPixel - static_cast<std::uint32_t>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
}

}  // namespace

Platform::TBitmap decodeBmp(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  const Layout layout = readLayout(bytes);
  // Comes before the stride and offset arithmetic below, which multiplies these sizes as the file
  // states them.
  checkPictureSize(layout.width, layout.height, options);
  const std::uint32_t pixelOffset = require(readLe32(bytes, 10));
  // Pixels may not overlap the headers or masks. They may start inside the palette area, which
  // then just holds fewer entries.
  if (pixelOffset < layout.paletteStart) {
    throw EImageLoadError("invalid BMP header");
  }
  // Stored rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so the stride is 16 while
  // the last row needs only 15.
  const std::int64_t stride = (layout.width * layout.bitsPerPixel + 31) / 32 * 4;
  const std::int64_t lastRowBytes = (layout.width * layout.bitsPerPixel + 7) / 8;
  // The last row's padding is often left out.
  if (std::int64_t{pixelOffset} + stride * (layout.height - 1) + lastRowBytes >
      static_cast<std::int64_t>(bytes.size())) {
    truncated();
  }
  const std::array<Colour, 256> palette = readPalette(bytes, layout, pixelOffset);
  const std::uint32_t bitsPerPixel = layout.bitsPerPixel;
  const Channel& alpha = layout.channels[3];
  // Here y counts rows as stored in the file, not as shown.
  auto rowData = [&](std::int64_t y) {
    return bytes.data() + pixelOffset + static_cast<std::size_t>(y * stride);
  };

  // Looks for a single non-zero alpha and stops at the first one. Alpha is present only for 16 and
  // 32 bits, the depths packedPixel can read.
  bool usesAlpha = false;
  if (alpha.present()) {
    for (std::int64_t y = 0; y < layout.height && !usesAlpha; ++y) {
      for (std::int64_t x = 0; x < layout.width && !usesAlpha; ++x) {
        usesAlpha = alpha.anyBitSet(packedPixel(rowData(y), x, bitsPerPixel));
      }
    }
  }

  Platform::TBitmap bitmap = makeBitmap(layout.width, layout.height);
  for (std::int64_t y = 0; y < layout.height; ++y) {
    const std::uint8_t* source = rowData(y);
    // In a bottom-up file stored row 0 is the lowest shown row, height - 1.
    const std::int64_t shownRow = layout.topDown ? y : layout.height - 1 - y;
    std::uint8_t* target = bitmap.ScanLine(static_cast<int>(shownRow)).data();
    for (std::int64_t x = 0; x < layout.width; ++x, target += 3) {
      if (bitsPerPixel <= 8) {
        const std::uint32_t index = paletteIndex(source, x, bitsPerPixel);
        const Colour colour = index < layout.colourCount ? palette[index] : Colour{};
        target[0] = colour.blue;
        target[1] = colour.green;
        target[2] = colour.red;
      } else if (bitsPerPixel == 24) {
        const std::uint8_t* pixel = source + 3 * x;
        target[0] = pixel[0];
        target[1] = pixel[1];
        target[2] = pixel[2];
      } else {
        const std::uint32_t pixel = packedPixel(source, x, bitsPerPixel);
        // If no pixel has an alpha bit set, each counts as opaque; taking the zeros literally
        // would make the whole picture fully transparent.
        const std::uint8_t opacity = usesAlpha ? alpha.value(pixel) : std::uint8_t{255};
        for (std::size_t c = 0; c < 3; ++c) {
          target[c] = overWhite(layout.channels[c].value(pixel), opacity);
        }
      }
    }
  }
  return bitmap;
}

}  // namespace tavoli::imageio
