#include "engine/Datamatrix/Internal/PatchContrast.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tavoli::Datamatrix::Internal {
namespace {

// The grey below which `share` tenths of `count` samples lie.
int percentile(const std::array<int, 256>& histogram, int count, int share) {
  const int wanted = count * share / 10;
  int seen = 0;
  for (int level = 0; level < 256; ++level) {
    seen += histogram[static_cast<std::size_t>(level)];
    if (seen > wanted) {
      return level;
    }
  }
  return 255;
}

// Crossings of `middle` with hysteresis `hysteresis` by the `count` greys from `first` on,
// `step` bytes apart.
int crossings(const std::uint8_t* first, std::ptrdiff_t step, int count, int middle,
              int hysteresis) {
  int side = 0;
  int changes = 0;
  for (int i = 0; i < count; ++i) {
    const int level = first[i * step];
    const int now = level > middle + hysteresis ? 1 : level < middle - hysteresis ? -1 : side;
    if (now != side) {
      changes += side != 0 ? 1 : 0;
      side = now;
    }
  }
  return changes;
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
  std::array<int, 256> histogram{};
  int count = 0;
  for (int y = top; y < bottom; y += 2) {
    for (int x = left; x < right; x += 2) {
      ++histogram[*at(x, y)];
      ++count;
    }
  }
  // Too few samples to judge: the detector decides.
  if (count < 16) {
    return true;
  }
  const int low = percentile(histogram, count, 1);
  const int high = percentile(histogram, count, 9);
  if (high - low < kMinPatchContrast) {
    return false;
  }
  if (!(patch.module < kCrossedModule)) {
    return true;
  }
  const int middle = (low + high) / 2;
  const int hysteresis = (high - low) / 4;
  int acrossRows = 0;
  int downColumns = 0;
  for (int k = 1; k <= 3; ++k) {
    const int y = top + (bottom - top) * k / 4;
    const int x = left + (right - left) * k / 4;
    acrossRows = std::max(acrossRows, crossings(at(left, y), 1, right - left, middle, hysteresis));
    downColumns =
        std::max(downColumns, crossings(at(x, top), stride, bottom - top, middle, hysteresis));
  }
  return acrossRows >= kMinPatchCrossings && downColumns >= kMinPatchCrossings;
}

}  // namespace tavoli::Datamatrix::Internal
