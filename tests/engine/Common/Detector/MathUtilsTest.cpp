/*
 * Pins the float-to-int helpers and the point distance at the values where they are easiest to get
 * wrong: halves, NaN, infinities and the ends of the int range. Rounding saturates and turns NaN
 * into 0, whereas the floor, truncate and ties-to-even conversions answer with no value when the
 * result does not fit. Each conversion case runs under its name, so a failure tells which input it
 * came from.
 */
#include "engine/Common/Detector/MathUtils.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace tavoli::Common::Detector {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathUtils, RoundToNearestTakesHalvesAwayFromZeroAndSaturates) {
  struct Case {
    std::string_view name;
    float d;
    std::int32_t expected;
  };

  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  // The largest int32 is not a float: just below 2^31 the floats are 128 apart, so 2147483520 is
  // the last one that fits.
  const Case cases[] = {
      {"half up", 0.5f, 1},
      {"half down", -0.5f, -1},
      {"2.5", 2.5f, 3},
      {"-2.5", -2.5f, -3},
      {"below half", 1.49f, 1},
      // 0.49999997f + 0.5f rounds to 1.0f in single precision.
      {"float sum rounds up", 0.49999997f, 1},
      {"nan", kNaN, 0},
      {"+inf", kInf, kMax},
      {"-inf", -kInf, kMin},
      {"above range", 3e9f, kMax},
      {"below range", -3e9f, kMin},
      {"largest float below 2^31", 2147483520.0f, 2147483520},
      {"-2^31", -2147483648.0f, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MathUtils::roundToNearest(c.d), c.expected);
  }
}

TEST(MathUtils, DistanceIsEuclidean) {
  // 9 + 16 = 25 has an exact root, so plain equality holds.
  EXPECT_EQ(MathUtils::distance(0, 0, 3, 4), 5.0f);
  EXPECT_EQ(MathUtils::distance(-1, 2, -1, 2), 0.0f);
}

TEST(MathUtils, CheckedConversionsRejectWhatAnIntCannotHold) {
  struct Case {
    std::string_view name;
    float value;
    // nullopt means refused. The range is uneven: −2^31 fits an int but 2^31 does not, and
    // −2147483904 is the next float below −2^31.
    std::optional<int> floor;
    std::optional<int> truncate;
    std::optional<int> tiesToEven;
  };

  const Case cases[] = {
      {"negative fraction", -0.25f, -1, 0, 0},
      {"positive fraction", 2.5f, 2, 2, 2},
      {"tie to even up", 3.5f, 3, 3, 4},
      {"negative tie", -2.5f, -3, -2, -2},
      {"nan", kNaN, std::nullopt, std::nullopt, std::nullopt},
      {"+inf", kInf, std::nullopt, std::nullopt, std::nullopt},
      {"-inf", -kInf, std::nullopt, std::nullopt, std::nullopt},
      {"2^31", 2147483648.0f, std::nullopt, std::nullopt, std::nullopt},
      {"-2^31", -2147483648.0f, std::numeric_limits<int>::min(), std::numeric_limits<int>::min(),
       std::numeric_limits<int>::min()},
      {"below -2^31", -2147483904.0f, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MathUtils::floorToInt(c.value), c.floor);
    EXPECT_EQ(MathUtils::truncateToInt(c.value), c.truncate);
    EXPECT_EQ(MathUtils::roundTiesToEven(c.value), c.tiesToEven);
  }
}

}  // namespace
}  // namespace tavoli::Common::Detector
