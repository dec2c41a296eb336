#include "engine/Datamatrix/Internal/TimingGrid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>

#include "engine/Common/Detector/MathUtils.h"
#include "engine/Common/PerspectiveTransform.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// Samples a module along the timing edge: fine enough to place a boundary within an eighth.
constexpr int kSamplesPerModule = 8;
// The least share of inner boundaries found for the edge to count.
constexpr float kMinFound = 2.0f / 3.0f;
// A grid whose boundaries all lie within this many modules of the even grid's is that grid.
constexpr float kMinShift = 0.2f;

// Whether the picture is dark at module-space point (u, v); light outside the picture.
bool darkAt(const Common::TBitMatrix& image, const Common::TPerspectiveTransform& transform,
            float u, float v) {
  std::array<float, 2> point{u, v};
  transform.transformPoints(point);
  // A corner far outside the picture maps some points beyond the int range, or to NaN.
  const std::optional<int> x = Common::Detector::MathUtils::floorToInt(point[0]);
  const std::optional<int> y = Common::Detector::MathUtils::floorToInt(point[1]);
  return x && y && image.getBit(*x, *y);
}

// Module-space position of the even grid's `position` (0 … count) after the measured boundaries.
float placed(const std::vector<float>& boundaries, float position) {
  const auto count = static_cast<int>(boundaries.size()) - 1;
  const int k = std::clamp(static_cast<int>(position), 0, count - 1);
  const float t = position - static_cast<float>(k);
  return boundaries[static_cast<std::size_t>(k)] +
         t * (boundaries[static_cast<std::size_t>(k) + 1] -
              boundaries[static_cast<std::size_t>(k)]);
}

}  // namespace

std::optional<std::vector<float>> timingBoundaries(const Common::TBitMatrix& image,
                                                   const TOutlineCorners& corners, int columns,
                                                   int rows, bool alongColumns) {
  const int count = alongColumns ? columns : rows;
  if (columns < 2 || rows < 2) {
    return std::nullopt;
  }
  const Common::TPerspectiveTransform transform = modulesToPicture(corners, columns, rows);
  // The top row's centre runs along the columns, the right column's centre down the rows.
  const auto sample = [&](float along) {
    return alongColumns ? darkAt(image, transform, along, 0.5f)
                        : darkAt(image, transform, static_cast<float>(columns) - 0.5f, along);
  };
  const int samples = count * kSamplesPerModule;
  std::vector<bool> profile(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    profile[static_cast<std::size_t>(i)] =
        sample((static_cast<float>(i) + 0.5f) / static_cast<float>(kSamplesPerModule));
  }
  std::vector<float> boundaries(static_cast<std::size_t>(count) + 1);
  boundaries.front() = 0.0f;
  boundaries.back() = static_cast<float>(count);
  std::vector<bool> known(boundaries.size(), false);
  // Each change of colour, those closer than a quarter module to the last one dropped (a flaw
  // or a ragged edge): a clean timing edge shows exactly its inner boundaries, in order, however
  // far the crowding has moved them.
  std::vector<int> changes;
  for (int i = 1; i < samples; ++i) {
    if (profile[static_cast<std::size_t>(i)] != profile[static_cast<std::size_t>(i) - 1] &&
        (changes.empty() || i - changes.back() > kSamplesPerModule / 4)) {
      changes.push_back(i);
    }
  }
  int found = 0;
  if (static_cast<int>(changes.size()) == count - 1) {
    for (int k = 1; k < count; ++k) {
      boundaries[static_cast<std::size_t>(k)] =
          static_cast<float>(changes[static_cast<std::size_t>(k) - 1]) /
          static_cast<float>(kSamplesPerModule);
      known[static_cast<std::size_t>(k)] = true;
    }
    found = count - 1;
  }
  float drift = 0.0f;
  // Otherwise each boundary is the change nearest where it would lie had the drift so far gone
  // on.
  for (int k = 1; k < count && found == 0; ++k) {
    const float expected = static_cast<float>(k) + drift;
    const auto centre = static_cast<int>(std::lround(expected * kSamplesPerModule));
    int best = -1;
    for (int d = 0; d <= kSamplesPerModule / 2 && best < 0; ++d) {
      for (const int i : {centre - d, centre + d}) {
        if (i >= 1 && i < samples &&
            profile[static_cast<std::size_t>(i)] != profile[static_cast<std::size_t>(i) - 1]) {
          best = i;
          break;
        }
      }
    }
    if (best >= 0) {
      boundaries[static_cast<std::size_t>(k)] =
          static_cast<float>(best) / static_cast<float>(kSamplesPerModule);
      known[static_cast<std::size_t>(k)] = true;
      drift = boundaries[static_cast<std::size_t>(k)] - static_cast<float>(k);
    }
  }
  if (found == 0) {
    found = static_cast<int>(std::count(known.begin(), known.end(), true));
  }
  if (static_cast<float>(found) < kMinFound * static_cast<float>(count - 1)) {
    return std::nullopt;
  }
  // A boundary not seen lies between its seen neighbours, evenly.
  known.front() = true;
  known.back() = true;
  for (std::size_t k = 1; k + 1 < boundaries.size(); ++k) {
    if (known[k]) {
      continue;
    }
    std::size_t next = k + 1;
    while (!known[next]) {
      ++next;
    }
    const float step = (boundaries[next] - boundaries[k - 1]) / static_cast<float>(next - k + 1);
    boundaries[k] = boundaries[k - 1] + step;
  }
  for (std::size_t k = 1; k < boundaries.size(); ++k) {
    if (!(boundaries[k] > boundaries[k - 1])) {
      return std::nullopt;
    }
  }
  return boundaries;
}

std::optional<Common::TBitMatrix> sampleTimingGrid(const Common::TBitMatrix& image,
                                                   const TOutlineCorners& corners, int columns,
                                                   int rows) {
  const std::optional<std::vector<float>> across =
      timingBoundaries(image, corners, columns, rows, true);
  const std::optional<std::vector<float>> down =
      timingBoundaries(image, corners, columns, rows, false);
  if (!across || !down) {
    return std::nullopt;
  }
  float shift = 0.0f;
  for (std::size_t k = 0; k < across->size(); ++k) {
    shift = std::max(shift, std::abs((*across)[k] - static_cast<float>(k)));
  }
  for (std::size_t k = 0; k < down->size(); ++k) {
    shift = std::max(shift, std::abs((*down)[k] - static_cast<float>(k)));
  }
  if (shift < kMinShift) {
    return std::nullopt;
  }
  const Common::TPerspectiveTransform transform = modulesToPicture(corners, columns, rows);
  Common::TBitMatrix bits(columns, rows);
  for (int row = 0; row < rows; ++row) {
    const float v = placed(*down, static_cast<float>(row) + 0.5f);
    for (int column = 0; column < columns; ++column) {
      if (darkAt(image, transform, placed(*across, static_cast<float>(column) + 0.5f), v)) {
        bits.setBit(column, row, true);
      }
    }
  }
  return bits;
}

}  // namespace tavoli::Datamatrix::Internal
