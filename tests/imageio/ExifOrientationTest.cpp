#include "imageio/ExifOrientation.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageio/ImageLoader.h"
#include "tests/imageio/ImageFixtures.h"

namespace tavoli::imageio {
namespace {

using testing::Bgr;

// An APP1 payload: "Exif\0\0", a TIFF header and IFD0 with the given entries, in either byte
// order. Each entry is (tag, type, count, value), the value stored as a SHORT.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint16_t value;
};

std::vector<std::uint8_t> exifPayload(bool bigEndian, std::initializer_list<Entry> entries) {
  std::vector<std::uint8_t> out{'E', 'x', 'i', 'f', 0, 0};
  auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
      const int shift = 8 * (bigEndian ? size - 1 - i : i);
      out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  };
  out.push_back(bigEndian ? 'M' : 'I');
  out.push_back(bigEndian ? 'M' : 'I');
  put(42, 2);
  put(8, 4);  // IFD0 right after the header
  put(static_cast<std::uint32_t>(entries.size()), 2);
  for (const Entry& entry : entries) {
    put(entry.tag, 2);
    put(entry.type, 2);
    put(entry.count, 4);
    put(entry.value, 2);
    put(0, 2);
  }
  put(0, 4);  // no next IFD
  return out;
}

constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

TEST(ExifOrientation, ReadsTheTagInBothByteOrdersAndIgnoresAnythingMalformed) {
  std::vector<std::uint8_t> cutShort = exifPayload(false, {{kOrientation, kShort, 1, 6}});
  cutShort.resize(cutShort.size() - 10);  // the entry's value is gone
  std::vector<std::uint8_t> farIfd = exifPayload(true, {{kOrientation, kShort, 1, 6}});
  farIfd[13] = 200;  // IFD0 offset beyond the data
  std::vector<std::uint8_t> notExif = exifPayload(false, {{kOrientation, kShort, 1, 6}});
  notExif[0] = 'X';
  std::vector<std::uint8_t> badOrder = exifPayload(false, {{kOrientation, kShort, 1, 6}});
  badOrder[6] = 'X';

  struct Case {
    std::string name;
    std::vector<std::uint8_t> payload;
    int expected;
  };

  const Case cases[] = {
      {"little-endian", exifPayload(false, {{0x010F, 2, 4, 0}, {kOrientation, kShort, 1, 6}}), 6},
      {"big-endian", exifPayload(true, {{kOrientation, kShort, 1, 8}}), 8},
      {"no orientation tag", exifPayload(false, {{0x010F, 2, 4, 0}}), 1},
      {"value 0", exifPayload(false, {{kOrientation, kShort, 1, 0}}), 1},
      {"value 9", exifPayload(true, {{kOrientation, kShort, 1, 9}}), 1},
      {"type LONG", exifPayload(false, {{kOrientation, kLong, 1, 3}}), 1},
      {"count 2", exifPayload(false, {{kOrientation, kShort, 2, 3}}), 1},
      {"entry cut short", cutShort, 1},
      {"IFD beyond the data", farIfd, 1},
      {"not Exif", notExif, 1},
      {"unknown byte order", badOrder, 1},
      {"header only", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'}, 1},
      {"empty", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(exifOrientation(c.payload), c.expected);
  }
}

// Pixel (x, y) of a 3 × 2 picture gets blue = x, green = y, so the result of a turn shows
// where each pixel came from.
Platform::TBitmap sourcePicture() {
  Platform::TBitmap bitmap(3, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const auto row = bitmap.ScanLine(y);
      row[static_cast<std::size_t>(3 * x)] = static_cast<std::uint8_t>(x);
      row[static_cast<std::size_t>(3 * x + 1)] = static_cast<std::uint8_t>(y);
      row[static_cast<std::size_t>(3 * x + 2)] = 99;
    }
  }
  return bitmap;
}

TEST(ExifOrientation, EachOrientationMovesEveryPixelWhereExifSays) {
  // For each orientation, the source (x, y) of every shown pixel, row by row. Exif defines them
  // by where the stored first row and first column end up: 6 puts the first row on the right
  // and the first column on top; 8 puts the first row on the left, first column at the bottom.
  struct Case {
    int orientation;
    int width;
    int height;
    std::vector<std::pair<int, int>> sources;
  };

  const Case cases[] = {
      {1, 3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {2, 3, 2, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}}},
      {3, 3, 2, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}},
      {4, 3, 2, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}},
      {5, 2, 3, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
      {6, 2, 3, {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}}},
      {7, 2, 3, {{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}},
      {8, 2, 3, {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}},
      {9, 3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const Platform::TBitmap shown = applyOrientation(sourcePicture(), c.orientation);
    ASSERT_EQ(shown.Width(), c.width);
    ASSERT_EQ(shown.Height(), c.height);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const auto [sourceX, sourceY] = c.sources[static_cast<std::size_t>(y * c.width + x)];
        EXPECT_EQ(testing::pixelAt(shown, x, y), (Bgr{sourceX, sourceY, 99}))
            << "at (" << x << ", " << y << ")";
      }
    }
  }
}

TEST(ExifOrientation, PhotosOfEveryOrientationLoadUpright) {
  // Each file stores the 24 × 16 blocks turned so that its orientation turns them back.
  for (int orientation = 1; orientation <= 8; ++orientation) {
    const std::string file = "jpeg-exif-" + std::to_string(orientation) + ".jpg";
    SCOPED_TRACE(file);
    const Platform::TBitmap shown = decodeImage(testing::readFixture(file));
    testing::expectPixels(shown, testing::kBlocksWidth, testing::kBlocksHeight,
                          testing::blockColourAt, 4);
  }
}

}  // namespace
}  // namespace tavoli::imageio
