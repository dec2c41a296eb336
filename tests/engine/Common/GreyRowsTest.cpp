#include "engine/Common/GreyRows.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::Common {
namespace {

// Every layout and every row length up to a few groups of sixteen (the fast path's unit and its
// tail), against the weighted sum pixel by pixel.
TEST(GreyRows, EveryPixelIsTheWeightedSumRoundedDown) {
  struct Layout {
    PixelFormat format;
    std::size_t step;
    std::size_t red;
    std::size_t green;
    std::size_t blue;
  };

  const Layout layouts[] = {{PixelFormat::RGB, 3, 0, 1, 2},
                            {PixelFormat::BGR, 3, 2, 1, 0},
                            {PixelFormat::RGBA, 4, 0, 1, 2},
                            {PixelFormat::BGRA, 4, 2, 1, 0}};
  std::mt19937 random(3);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const Layout& layout : layouts) {
    for (std::size_t width = 0; width <= 70; ++width) {
      std::vector<std::uint8_t> pixels(layout.step * width);
      for (std::uint8_t& value : pixels) {
        // Extremes often: the sums' range ends.
        const int draw = byte(random);
        value = static_cast<std::uint8_t>(draw < 32 ? 0 : draw > 223 ? 255 : draw);
      }
      std::vector<std::uint8_t> grey(width + 1, 0xA5);
      toGreyRow(layout.format, pixels.data(), grey.data(), width);
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = pixels.data() + layout.step * x;
        const std::uint32_t expected =
            (3482u * p[layout.red] + 11721u * p[layout.green] + 1181u * p[layout.blue]) >> 14;
        ASSERT_EQ(grey[x], expected) << "width " << width << " pixel " << x;
      }
      EXPECT_EQ(grey[width], 0xA5) << "written past the row, width " << width;
    }
  }
}

}  // namespace
}  // namespace tavoli::Common
