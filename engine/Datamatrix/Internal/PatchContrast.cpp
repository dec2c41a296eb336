#include "engine/Datamatrix/Internal/PatchContrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/Common/LevelCrossings.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// Crossings of the middle of [low, high] by the `count` greys from `first` on, `step` bytes
// apart.
int crossings(const std::uint8_t* first, std::ptrdiff_t step, int count, int low, int high) {
  Common::TLevelCrossings counter(low, high);
  for (int i = 0; i < count; ++i) {
    counter.add(first[i * step]);
  }
  return counter.count();
}

}  // namespace

bool showsPrint(std::span<const std::uint8_t> grey, int width, int height,
                const TSymbolCandidate& patch) {
  if (grey.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return true;
  }
  const int left = std::clamp(patch.x - patch.width / 2, 0, width);
  const int top = std::clamp(patch.y - patch.height / 2, 0, height);
  const int right = std::clamp(patch.x + (patch.width + 1) / 2, 0, width);
  const int bottom = std::clamp(patch.y + (patch.height + 1) / 2, 0, height);
  const auto stride = static_cast<std::ptrdiff_t>(width);
  const auto at = [&](int x, int y) {
    return grey.data() + y * stride + x;
  };
  // Every other pixel of every other row, and sparser in a large box: a few thousand samples
  // tell the spread as well.
  const auto area = static_cast<double>(right - left) * static_cast<double>(bottom - top);
  const int step = std::max(2, static_cast<int>(std::sqrt(area / kMaxSamples)));
  std::array<int, 256> histogram{};
  int count = 0;
  for (int y = top; y < bottom; y += step) {
    for (int x = left; x < right; x += step) {
      ++histogram[*at(x, y)];
      ++count;
    }
  }
  // Too few samples to judge: the detector decides.
  if (count < 16) {
    return true;
  }
  const int low = Common::histogramPercentile(histogram, count, 1);
  const int high = Common::histogramPercentile(histogram, count, 9);
  if (high - low < kMinPatchContrast) {
    return false;
  }
  if (!(patch.module < kCrossedModule)) {
    return true;
  }
  int acrossRows = 0;
  int downColumns = 0;
  for (int k = 1; k <= 3; ++k) {
    const int y = top + (bottom - top) * k / 4;
    const int x = left + (right - left) * k / 4;
    acrossRows = std::max(acrossRows, crossings(at(left, y), 1, right - left, low, high));
    downColumns = std::max(downColumns, crossings(at(x, top), stride, bottom - top, low, high));
  }
  return acrossRows >= kMinPatchCrossings && downColumns >= kMinPatchCrossings;
}

}  // namespace tavoli::Datamatrix::Internal
