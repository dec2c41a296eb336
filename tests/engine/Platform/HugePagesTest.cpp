#include "engine/Platform/HugePages.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::Platform {
namespace {

// The advice never changes what the memory holds, whatever the range: empty, small, or large
// and starting off any page boundary.
TEST(HugePagesTest, AdviceLeavesContentsAndLargeVectorsFilled) {
  preferHugePages(nullptr, 0);
  std::vector<std::uint8_t> small(100, 7);
  preferHugePages(small.data(), small.size());
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](std::uint8_t v) { return v == 7; }));

  constexpr std::size_t kCount = (std::size_t{9} << 20) / sizeof(std::uint32_t) + 3;
  std::vector<std::uint32_t> large = largeVector<std::uint32_t>(kCount, 0xA5A5A5A5u);
  ASSERT_EQ(large.size(), kCount);
  EXPECT_TRUE(
      std::all_of(large.begin(), large.end(), [](std::uint32_t v) { return v == 0xA5A5A5A5u; }));
  preferHugePages(reinterpret_cast<std::uint8_t*>(large.data()) + 1, kCount * 4 - 2);
  EXPECT_EQ(large[kCount / 2], 0xA5A5A5A5u);
  EXPECT_TRUE(largeVector<std::uint8_t>(0).empty());
}

}  // namespace
}  // namespace tavoli::Platform
