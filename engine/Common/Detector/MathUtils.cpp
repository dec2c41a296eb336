#include "engine/Common/Detector/MathUtils.h"

#include <cmath>
#include <limits>

namespace tavoli::Common::Detector::MathUtils {
namespace {

// 2^31 is exact in float; every float strictly below it and at or above −2^31 converts to a
// 32-bit int without overflow once its fraction is gone.
constexpr float kTwoPow31 = 2147483648.0f;

std::optional<int> integralToInt(float integral) noexcept {
  if (!(integral >= -kTwoPow31 && integral < kTwoPow31)) {  // also false for NaN
    return std::nullopt;
  }
  return static_cast<int>(integral);
}

}  // namespace

float distance(double x1, double y1, double x2, double y2) noexcept {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

std::int32_t roundToNearest(float d) noexcept {
  if (std::isnan(d)) {
    return 0;
  }
  const float shifted = d >= 0.0f ? d + 0.5f : d - 0.5f;
  const float integral = std::trunc(shifted);
  if (integral >= kTwoPow31) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (integral < -kTwoPow31) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(integral);
}

std::optional<int> floorToInt(float value) noexcept {
  return integralToInt(std::floor(value));
}

std::optional<int> truncateToInt(float value) noexcept {
  return integralToInt(std::trunc(value));
}

std::optional<int> roundTiesToEven(float value) noexcept {
  return integralToInt(std::nearbyint(value));
}

}  // namespace tavoli::Common::Detector::MathUtils
