/*
 * Finds how a photograph must be turned and turns it. exifOrientation walks the first directory of
 * the TIFF structure inside an Exif payload and falls back to 1 whenever something does not fit.
 * applyOrientation takes such a value and copies each pixel to its new place in a second bitmap,
 * using one linear mapping per orientation. Values that need no change skip the copy.
 */
#include "imageio/ExifOrientation.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "imageio/ByteReading.h"

namespace tavoli::imageio {

namespace {

constexpr std::uint32_t kOrientationTag = 0x0112;
constexpr std::uint32_t kTypeShort = 3;
constexpr std::size_t kIfdEntrySize = 12;

}  // namespace

int exifOrientation(std::span<const std::uint8_t> app1Payload) noexcept {
  constexpr std::array<std::uint8_t, 6> kExifHeader{'E', 'x', 'i', 'f', 0, 0};
  if (app1Payload.size() < kExifHeader.size() ||
      !std::equal(kExifHeader.begin(), kExifHeader.end(), app1Payload.begin())) {
    return 1;
  }
  // Offsets inside Exif count from the TIFF header that follows the six-byte Exif header.
  const std::span<const std::uint8_t> tiff = app1Payload.subspan(kExifHeader.size());
  // The TIFF header takes 8 bytes: two for byte order, two for the magic number and four for the
  // offset of the first directory.
  if (tiff.size() < 8) {
    return 1;
  }
  bool bigEndian = false;
  if (tiff[0] == 'M' && tiff[1] == 'M') {
    bigEndian = true;
  } else if (tiff[0] != 'I' || tiff[1] != 'I') {
    return 1;
  }
  const std::optional<std::uint32_t> magic = readUnsigned(tiff, 2, 2, bigEndian);
  const std::optional<std::uint32_t> ifdOffset = readUnsigned(tiff, 4, 4, bigEndian);
  // An empty optional compares unequal to 42, so this also covers a failed read of the magic
  // number.
  if (magic != 42u || !ifdOffset) {
    return 1;
  }
  // The offset comes from the file and may point anywhere; readUnsigned returns nothing if it lies
  // outside the data.
  const std::optional<std::uint32_t> entryCount = readUnsigned(tiff, *ifdOffset, 2, bigEndian);
  if (!entryCount) {
    return 1;
  }
  const std::size_t firstEntry = std::size_t{*ifdOffset} + 2;
  for (std::size_t i = 0; i < *entryCount; ++i) {
    const std::size_t entry = firstEntry + i * kIfdEntrySize;
    const std::optional<std::uint32_t> tag = readUnsigned(tiff, entry, 2, bigEndian);
    const std::optional<std::uint32_t> type = readUnsigned(tiff, entry + 2, 2, bigEndian);
    const std::optional<std::uint32_t> count = readUnsigned(tiff, entry + 4, 4, bigEndian);
    // A SHORT value of count 1 sits in the first two bytes of the entry's value field.
    const std::optional<std::uint32_t> value = readUnsigned(tiff, entry + 8, 2, bigEndian);
    // An entry cut off by the end of the data ends the search, so an exaggerated entry count
    // cannot run the loop past the payload.
    if (!tag || !type || !count || !value) {
      return 1;
    }
    if (*tag == kOrientationTag) {
      // The first orientation entry decides: if it is malformed, later entries are not tried.
      if (*type != kTypeShort || *count != 1 || *value < 1 || *value > 8) {
        return 1;
      }
      return static_cast<int>(*value);
    }
  }
  return 1;
}

Platform::TBitmap applyOrientation(Platform::TBitmap bitmap, int orientation) {
  if (orientation < 2 || orientation > 8) {
    return bitmap;
  }
  const std::ptrdiff_t width = bitmap.Width();
  const std::ptrdiff_t height = bitmap.Height();
  const bool swapsSides = orientation >= 5;
  const std::ptrdiff_t outWidth = swapsSides ? height : width;
  const std::ptrdiff_t outHeight = swapsSides ? width : height;

  // Where stored pixel (x, y) goes, as out = origin + x · alongRow + y · alongColumn, each a
  // pair (column, row) of the shown picture.
  struct Mapping {
    std::ptrdiff_t originX, originY, rowX, rowY, columnX, columnY;
  };

  // With orientation 6 a 3 by 2 picture becomes 2 by 3: the origin is (1, 0), a step along the row
  // adds (0, 1) and a step down adds (-1, 0). Stored pixel (2, 1) thus lands at (0, 2).
  Mapping m{};
  switch (orientation) {
    case 2:
      m = {width - 1, 0, -1, 0, 0, 1};
      break;
    case 3:
      m = {width - 1, height - 1, -1, 0, 0, -1};
      break;
    case 4:
      m = {0, height - 1, 1, 0, 0, -1};
      break;
    case 5:
      m = {0, 0, 0, 1, 1, 0};
      break;
    case 6:
      m = {height - 1, 0, 0, 1, -1, 0};
      break;
    case 7:
      m = {height - 1, width - 1, 0, -1, -1, 0};
      break;
    default:  // 8
      m = {0, width - 1, 0, -1, 1, 0};
      break;
  }
  Platform::TBitmap shown(static_cast<int>(outWidth), static_cast<int>(outHeight));
  // Both bitmaps are walked as packed rows of 3 bytes per pixel, with no padding between rows.
  const std::span<const std::uint8_t> source = std::as_const(bitmap).pixels();
  const std::span<std::uint8_t> target = shown.pixels();
  // The mapping is turned into byte steps within the target, so the inner loop only adds. The
  // steps are signed because mirrored directions run backwards: in the example for orientation 6
  // they are 6 along a row and -3 from row to row.
  const std::ptrdiff_t stepAlongRow = 3 * (m.rowX + m.rowY * outWidth);
  const std::ptrdiff_t stepAlongColumn = 3 * (m.columnX + m.columnY * outWidth);
  std::ptrdiff_t rowStart = 3 * (m.originX + m.originY * outWidth);
  std::size_t from = 0;
  for (std::ptrdiff_t y = 0; y < height; ++y) {
    std::ptrdiff_t to = rowStart;
    for (std::ptrdiff_t x = 0; x < width; ++x) {
      const auto index = static_cast<std::size_t>(to);
      target[index] = source[from];
      target[index + 1] = source[from + 1];
      target[index + 2] = source[from + 2];
      from += 3;
      to += stepAlongRow;
    }
    rowStart += stepAlongColumn;
  }
  return shown;
}

}  // namespace tavoli::imageio
