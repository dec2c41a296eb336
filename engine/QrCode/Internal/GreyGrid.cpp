#include "engine/QrCode/Internal/GreyGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

namespace tavoli::QrCode::Internal {
namespace {

// Modules either side of a module in the window that sets its threshold: wide enough that
// every window holds both colours, narrow enough to follow a shadow's edge.
constexpr int kWindow = 4;
// A window whose darkest and lightest modules differ by less than this holds one colour:
// its modules go with the symbol's overall midpoint instead.
constexpr float kMinContrast = 24.0f;

float bilinear(const TGreyPlane& grey, float x, float y) noexcept {
  // Pixel centres at integer + 0.5.
  const float fx = std::clamp(x - 0.5f, 0.0f, static_cast<float>(grey.width - 1));
  const float fy = std::clamp(y - 0.5f, 0.0f, static_cast<float>(grey.height - 1));
  const int x0 = static_cast<int>(fx);
  const int y0 = static_cast<int>(fy);
  const int x1 = std::min(x0 + 1, grey.width - 1);
  const int y1 = std::min(y0 + 1, grey.height - 1);
  const float ax = fx - static_cast<float>(x0);
  const float ay = fy - static_cast<float>(y0);
  const auto at = [&](int px, int py) {
    return static_cast<float>(
        grey.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(grey.width) +
                    static_cast<std::size_t>(px)]);
  };
  const float top = at(x0, y0) + ax * (at(x1, y0) - at(x0, y0));
  const float bottom = at(x0, y1) + ax * (at(x1, y1) - at(x0, y1));
  return top + ay * (bottom - top);
}

}  // namespace

std::optional<Common::TBitMatrix> sampleGreyGrid(const TGreyPlane& grey,
                                                 const Common::TPerspectiveTransform& transform,
                                                 int dimension) {
  if (dimension < 21 || grey.width < 1 || grey.height < 1 ||
      grey.pixels.size() <
          static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(grey.height)) {
    return std::nullopt;
  }
  const auto side = static_cast<std::size_t>(dimension);
  std::vector<float> levels(side * side);
  // The centre and four points a quarter module from it, so that a module's grey is not one
  // pixel's noise.
  constexpr std::array<std::array<float, 2>, 5> kOffsets{
      {{0.5f, 0.5f}, {0.25f, 0.25f}, {0.75f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}}};
  std::vector<float> points(2 * kOffsets.size() * side);
  const auto width = static_cast<float>(grey.width);
  const auto height = static_cast<float>(grey.height);
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) {
      for (std::size_t k = 0; k < kOffsets.size(); ++k) {
        points[2 * (x * kOffsets.size() + k)] = static_cast<float>(x) + kOffsets[k][0];
        points[2 * (x * kOffsets.size() + k) + 1] = static_cast<float>(y) + kOffsets[k][1];
      }
    }
    transform.transformPoints(points);
    for (std::size_t x = 0; x < side; ++x) {
      float sum = 0.0f;
      for (std::size_t k = 0; k < kOffsets.size(); ++k) {
        const float px = points[2 * (x * kOffsets.size() + k)];
        const float py = points[2 * (x * kOffsets.size() + k) + 1];
        // The comparisons also refuse NaN.
        if (!(px >= -1.0f && py >= -1.0f && px <= width + 1.0f && py <= height + 1.0f)) {
          return std::nullopt;
        }
        sum += bilinear(grey, px, py);
      }
      levels[y * side + x] = sum / static_cast<float>(kOffsets.size());
    }
  }
  const auto [lowest, highest] = std::minmax_element(levels.begin(), levels.end());
  const float overall = (*lowest + *highest) / 2.0f;
  Common::TBitMatrix bits(dimension);
  for (int y = 0; y < dimension; ++y) {
    const int top = std::max(0, y - kWindow);
    const int bottom = std::min(dimension - 1, y + kWindow);
    for (int x = 0; x < dimension; ++x) {
      const int left = std::max(0, x - kWindow);
      const int right = std::min(dimension - 1, x + kWindow);
      float low = 255.0f;
      float high = 0.0f;
      for (int wy = top; wy <= bottom; ++wy) {
        const float* row = levels.data() + static_cast<std::size_t>(wy) * side;
        for (int wx = left; wx <= right; ++wx) {
          low = std::min(low, row[wx]);
          high = std::max(high, row[wx]);
        }
      }
      const float threshold = high - low >= kMinContrast ? (low + high) / 2.0f : overall;
      if (levels[static_cast<std::size_t>(y) * side + static_cast<std::size_t>(x)] < threshold) {
        bits.setBit(x, y, true);
      }
    }
  }
  return bits;
}

}  // namespace tavoli::QrCode::Internal
