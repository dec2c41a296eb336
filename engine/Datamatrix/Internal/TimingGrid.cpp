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

// The timing edge's colours at kSamplesPerModule points a module: along the centre of the top
// row, or down the centre of the right column.
std::vector<bool> timingProfile(const Common::TBitMatrix& image, const TOutlineCorners& corners,
                                int columns, int rows, bool alongColumns) {
  const Common::TPerspectiveTransform transform = modulesToPicture(corners, columns, rows);
  const int samples = (alongColumns ? columns : rows) * kSamplesPerModule;
  std::vector<bool> profile(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    const float along = (static_cast<float>(i) + 0.5f) / static_cast<float>(kSamplesPerModule);
    profile[static_cast<std::size_t>(i)] =
        alongColumns ? darkAt(image, transform, along, 0.5f)
                     : darkAt(image, transform, static_cast<float>(columns) - 0.5f, along);
  }
  return profile;
}

bool changesAt(const std::vector<bool>& profile, int i) {
  return i >= 1 && i < static_cast<int>(profile.size()) &&
         profile[static_cast<std::size_t>(i)] != profile[static_cast<std::size_t>(i) - 1];
}

// Module boundaries in the even grid's units, and which of them the profile showed.
struct TBoundaries {
  std::vector<float> at;
  std::vector<bool> known;
};

// Each change of colour, those closer than a quarter module to the last one dropped (a flaw or
// a ragged edge): a clean timing edge shows exactly its inner boundaries, in order, however far
// the crowding has moved them. False when the count is not that.
bool boundariesInOrder(const std::vector<bool>& profile, TBoundaries& boundaries) {
  std::vector<int> changes;
  for (int i = 1; i < static_cast<int>(profile.size()); ++i) {
    if (changesAt(profile, i) && (changes.empty() || i - changes.back() > kSamplesPerModule / 4)) {
      changes.push_back(i);
    }
  }
  if (changes.size() + 2 != boundaries.at.size()) {
    return false;
  }
  for (std::size_t k = 1; k + 1 < boundaries.at.size(); ++k) {
    boundaries.at[k] = static_cast<float>(changes[k - 1]) / static_cast<float>(kSamplesPerModule);
    boundaries.known[k] = true;
  }
  return true;
}

// Each boundary the change nearest where it would lie had the drift so far gone on, within half
// a module; those with none there stay unknown.
void boundariesByDrift(const std::vector<bool>& profile, TBoundaries& boundaries) {
  float drift = 0.0f;
  for (std::size_t k = 1; k + 1 < boundaries.at.size(); ++k) {
    const float expected = static_cast<float>(k) + drift;
    const auto centre = static_cast<int>(std::lround(expected * kSamplesPerModule));
    int best = -1;
    for (int d = 0; d <= kSamplesPerModule / 2 && best < 0; ++d) {
      best = changesAt(profile, centre - d)   ? centre - d
             : changesAt(profile, centre + d) ? centre + d
                                              : -1;
    }
    if (best >= 0) {
      boundaries.at[k] = static_cast<float>(best) / static_cast<float>(kSamplesPerModule);
      boundaries.known[k] = true;
      drift = boundaries.at[k] - static_cast<float>(k);
    }
  }
}

// A boundary not seen lies between its seen neighbours, evenly; false when the boundaries do
// not then rise.
bool fillUnseen(TBoundaries& boundaries) {
  std::vector<float>& at = boundaries.at;
  std::vector<bool>& known = boundaries.known;
  known.front() = true;
  known.back() = true;
  for (std::size_t k = 1; k + 1 < at.size(); ++k) {
    if (known[k]) {
      continue;
    }
    std::size_t next = k + 1;
    while (!known[next]) {
      ++next;
    }
    at[k] = at[k - 1] + (at[next] - at[k - 1]) / static_cast<float>(next - k + 1);
  }
  for (std::size_t k = 1; k < at.size(); ++k) {
    if (!(at[k] > at[k - 1])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<float>> timingBoundaries(const Common::TBitMatrix& image,
                                                   const TOutlineCorners& corners, int columns,
                                                   int rows, bool alongColumns) {
  if (columns < 2 || rows < 2) {
    return std::nullopt;
  }
  const int count = alongColumns ? columns : rows;
  const std::vector<bool> profile = timingProfile(image, corners, columns, rows, alongColumns);
  TBoundaries boundaries{std::vector<float>(static_cast<std::size_t>(count) + 1, 0.0f),
                         std::vector<bool>(static_cast<std::size_t>(count) + 1, false)};
  boundaries.at.back() = static_cast<float>(count);
  if (!boundariesInOrder(profile, boundaries)) {
    boundariesByDrift(profile, boundaries);
    const auto found = std::count(boundaries.known.begin(), boundaries.known.end(), true);
    if (static_cast<float>(found) < kMinFound * static_cast<float>(count - 1)) {
      return std::nullopt;
    }
  }
  if (!fillUnseen(boundaries)) {
    return std::nullopt;
  }
  return boundaries.at;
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
