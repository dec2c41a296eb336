/*
 * Turns a picture and a transform into a module grid, one row at a time. A single buffer is filled
 * with the row's module centres, mapped in place onto the picture, checked and clamped at its two
 * ends, and then used to look up one bit per module. The order matters: clamping acts on picture
 * coordinates, so it has to follow the transform and precede the lookups. A failure in one row
 * discards the whole grid.
 */
#include "engine/Common/GridSampler.h"

#include <cstddef>
#include <vector>

#include "engine/Common/Detector/MathUtils.h"

namespace tavoli::Common {
namespace {

using Detector::MathUtils::floorToInt;

// Clamped tells the row-end walk to go on to the next point; Unchanged stops it.
enum class TClampOutcome { Fail, Clamped, Unchanged };

// One point of the row-end walk; width and height are the picture's.
TClampOutcome clampPoint(float& px, float& py, int width, int height) noexcept {
  const std::optional<int> x = floorToInt(px);
  const std::optional<int> y = floorToInt(py);
  // Rejects before writing, so a failed point keeps its coordinates. With width 100, px = 100.4
  // floors to 100 and becomes 99, -0.3 floors to -1 and becomes 0, while 101.0 and -1.2 fail.
  if (!x || !y || *x < -1 || *x > width || *y < -1 || *y > height) {
    return TClampOutcome::Fail;
  }
  bool clamped = false;
  if (*x == -1) {
    px = 0.0f;
    clamped = true;
  } else if (*x == width) {
    px = static_cast<float>(width - 1);
    clamped = true;
  }
  if (*y == -1) {
    py = 0.0f;
    clamped = true;
  } else if (*y == height) {
    py = static_cast<float>(height - 1);
    clamped = true;
  }
  return clamped ? TClampOutcome::Clamped : TClampOutcome::Unchanged;
}

}  // namespace

std::optional<TBitMatrix> TGridSampler::sampleGrid(const TBitMatrix& image, int dimensionX,
                                                   int dimensionY,
                                                   const TPerspectiveTransform& transform) {
  if (dimensionX <= 0 || dimensionY <= 0) {
    return std::nullopt;
  }
  TBitMatrix bits(dimensionX, dimensionY);
  std::vector<float> points(2 * static_cast<std::size_t>(dimensionX));
  for (int y = 0; y < dimensionY; ++y) {
    const float iValue = static_cast<float>(y) + 0.5f;
    for (std::size_t j = 0; j < points.size(); j += 2) {
      // Refilled for every row because transformPoints overwrites the buffer with picture
      // coordinates. The half places the sample at the module's centre: module 3 is read at 3.5.
      points[j] = static_cast<float>(j / 2) + 0.5f;
      points[j + 1] = iValue;
    }
    transform.transformPoints(points);
    if (!checkAndClampPoints(image, points)) {
      return std::nullopt;
    }
    for (int j = 0; j < dimensionX; ++j) {
      const auto index = 2 * static_cast<std::size_t>(j);
      const std::optional<int> px = floorToInt(points[index]);
      const std::optional<int> py = floorToInt(points[index + 1]);
      // The end walks may have skipped this point, so its conversion can still fail here.
      if (!px || !py) {
        return std::nullopt;
      }
      if (image.getBit(*px, *py)) {
        // Only dark modules are written; light ones rely on a new matrix starting out light.
        bits.setBit(j, y, true);
      }
    }
  }
  return bits;
}

std::optional<TBitMatrix> TGridSampler::sampleGrid(const TBitMatrix& image, int dimensionX,
                                                   int dimensionY, float x0, float y0, float x1,
                                                   float y1, float x2, float y2, float x3, float y3,
                                                   float x0p, float y0p, float x1p, float y1p,
                                                   float x2p, float y2p, float x3p, float y3p) {
  const TPerspectiveTransform transform = TPerspectiveTransform::quadrilateralToQuadrilateral(
      x0, y0, x1, y1, x2, y2, x3, y3, x0p, y0p, x1p, y1p, x2p, y2p, x3p, y3p);
  return sampleGrid(image, dimensionX, dimensionY, transform);
}

bool TGridSampler::checkAndClampPoints(const TBitMatrix& image, std::span<float> points) noexcept {
  const int width = image.width();
  const int height = image.height();
  // Clearing the lowest bit drops a trailing odd element, so offsets address whole x, y pairs.
  const std::size_t count = points.size() & ~std::size_t{1};
  bool clamped = true;
  for (std::size_t offset = 0; offset < count && clamped; offset += 2) {
    const TClampOutcome outcome = clampPoint(points[offset], points[offset + 1], width, height);
    if (outcome == TClampOutcome::Fail) {
      return false;
    }
    clamped = outcome == TClampOutcome::Clamped;
  }
  // Restarted so that the backward walk runs however the forward one ended.
  clamped = true;
  for (std::size_t offset = count; offset >= 2 && clamped; offset -= 2) {
    const TClampOutcome outcome = clampPoint(points[offset - 2], points[offset - 1], width, height);
    if (outcome == TClampOutcome::Fail) {
      return false;
    }
    clamped = outcome == TClampOutcome::Clamped;
  }
  return true;
}

}  // namespace tavoli::Common
