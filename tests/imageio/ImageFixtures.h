// What the picture fixtures in tests/fixtures/images hold (make-fixtures.sh writes the same
// values), and helpers to read them and compare decoded pixels.
#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Platform/Bitmap.h"
#include "imageio/ImageLoader.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli::imageio::testing {

struct Bgr {
  int blue = 0;
  int green = 0;
  int red = 0;

  friend bool operator==(const Bgr&, const Bgr&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Bgr& c) {
  return out << "(r " << c.red << ", g " << c.green << ", b " << c.blue << ")";
}

constexpr Bgr rgb(int red, int green, int blue) {
  return {blue, green, red};
}

constexpr Bgr grey(int value) {
  return {value, value, value};
}

constexpr Bgr kWhite = grey(255);

// The reason `decode` (decodeImage or one format's decoder) gives for refusing `bytes`; a test
// failure and "nothing thrown" when it accepts them.
template <typename Decode>
[[nodiscard]] std::string refusalOf(Decode decode, std::span<const std::uint8_t> bytes,
                                    const LoadOptions& options = {}) {
  return test::thrownText<EImageLoadError>([&] { (void)decode(bytes, options); },
                                           &EImageLoadError::reason);
}

constexpr Bgr kBlack = grey(0);

// The 8 × 6 pictures.
inline constexpr int kWidth = 8;
inline constexpr int kHeight = 6;
inline constexpr std::array<Bgr, 6> kColours{rgb(0, 0, 0),     rgb(255, 255, 255),
                                             rgb(200, 30, 40), rgb(20, 180, 60),
                                             rgb(10, 50, 220), rgb(250, 200, 0)};

inline int colourIndexAt(int x, int y) {
  return (x + y) % 6;
}

inline Bgr colourAt(int x, int y) {
  return kColours[static_cast<std::size_t>(colourIndexAt(x, y))];
}

inline Bgr greyAt(int x, int y) {
  return grey(30 * x + 5 * y);
}

inline Bgr bilevelAt(int x, int y) {
  return (x + y * y) % 3 == 0 ? kBlack : kWhite;
}

// Alpha cycles through 255, 0 and 51. All samples are multiples of 5, so a sample c at alpha 51
// (a fifth) over white is exactly c / 5 + 204.
inline Bgr overWhiteAt(int x, int y, Bgr c) {
  switch ((x + 2 * y) % 3) {
    case 0:
      return c;
    case 1:
      return kWhite;
    default:
      return {c.blue / 5 + 204, c.green / 5 + 204, c.red / 5 + 204};
  }
}

// The 24 × 16 lossy pictures: six flat 8 × 8 blocks, three across and two down.
inline constexpr int kBlocksWidth = 24;
inline constexpr int kBlocksHeight = 16;
inline constexpr std::array<Bgr, 6> kBlockColours{rgb(230, 30, 30), rgb(30, 200, 40),
                                                  rgb(40, 60, 220), rgb(240, 220, 40),
                                                  rgb(20, 20, 20),  rgb(235, 235, 235)};
inline constexpr std::array<int, 6> kBlockGreys{30, 90, 150, 200, 60, 240};

inline Bgr blockColourAt(int x, int y) {
  return kBlockColours[static_cast<std::size_t>((y / 8) * 3 + x / 8)];
}

inline Bgr blockGreyAt(int x, int y) {
  return grey(kBlockGreys[static_cast<std::size_t>((y / 8) * 3 + x / 8)]);
}

inline std::string fixturePath(const std::string& name) {
  return std::string(TAVOLI_FIXTURES_DIR) + "/images/" + name;
}

inline std::vector<std::uint8_t> readFixture(const std::string& name) {
  std::ifstream in(fixturePath(name), std::ios::binary);
  EXPECT_TRUE(in) << "missing fixture " << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline Bgr pixelAt(const Platform::TBitmap& bitmap, int x, int y) {
  const auto row = bitmap.ScanLine(y);
  const auto i = static_cast<std::size_t>(3 * x);
  return {row[i], row[i + 1], row[i + 2]};
}

// Expects `bitmap` to be width × height with every pixel within `tolerance` of `expected` in
// each channel; reports the first few differences only.
inline void expectPixels(const Platform::TBitmap& bitmap, int width, int height,
                         const std::function<Bgr(int, int)>& expected, int tolerance = 0) {
  ASSERT_EQ(bitmap.Width(), width);
  ASSERT_EQ(bitmap.Height(), height);
  int failures = 0;
  for (int y = 0; y < height && failures < 5; ++y) {
    for (int x = 0; x < width && failures < 5; ++x) {
      const Bgr got = pixelAt(bitmap, x, y);
      const Bgr want = expected(x, y);
      if (std::abs(got.blue - want.blue) > tolerance ||
          std::abs(got.green - want.green) > tolerance ||
          std::abs(got.red - want.red) > tolerance) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", expected " << want;
        ++failures;
      }
    }
  }
}

}  // namespace tavoli::imageio::testing
