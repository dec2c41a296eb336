/*
 * Reads a grid of modules in two passes over one table of grey levels. The first maps each module
 * centre into the picture and interpolates its level, giving up at the first centre outside. The
 * border's known colours then yield a dark and a light mean, which both check the outline and
 * anchor the thresholds. The second pass compares each level with a blend of its neighbourhood's
 * mean and that anchor, so it can start only once the whole table is filled.
 */
#include "engine/Datamatrix/Internal/LuminanceGrid.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/Common/PerspectiveTransform.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// The share of a module's threshold taken from its own neighbourhood; the rest comes from the
// symbol's overall levels, which settle modules whose neighbourhood is all one colour.
constexpr float kLocalWeight = 0.7f;

// Bilinear luminance at a continuous position whose pixel centres lie at half-integers; the
// caller keeps (x, y) inside the picture.
float luminanceAt(std::span<const std::uint8_t> pixels, int width, int height, float x, float y) {
  // Moves pixel centres to whole numbers: x = 3.5 gives 3.0, pixel 3 alone. Within half a pixel of
  // a picture edge the clamps here and below repeat the edge pixel instead of reading past it.
  const float fx = std::max(x - 0.5f, 0.0f);
  const float fy = std::max(y - 0.5f, 0.0f);
  const int x0 = std::min(static_cast<int>(fx), width - 1);
  const int y0 = std::min(static_cast<int>(fy), height - 1);
  const int x1 = std::min(x0 + 1, width - 1);
  const int y1 = std::min(y0 + 1, height - 1);
  const float tx = std::min(fx - static_cast<float>(x0), 1.0f);
  const float ty = std::min(fy - static_cast<float>(y0), 1.0f);
  const auto at = [&](int px, int py) {
    return static_cast<float>(
        pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(px)]);
  };
  const float top = at(x0, y0) + (at(x1, y0) - at(x0, y0)) * tx;
  const float bottom = at(x0, y1) + (at(x1, y1) - at(x0, y1)) * tx;
  return top + (bottom - top) * ty;
}

}  // namespace

std::optional<Common::TBitMatrix> sampleLuminanceGrid(const TLuminanceSource& source,
                                                      const TOutlineCorners& corners, int columns,
                                                      int rows) {
  if (columns < 2 || rows < 2) {
    return std::nullopt;
  }
  const int width = source.Width();
  const int height = source.Height();
  const std::span<const std::uint8_t> pixels = source.Matrix();
  const Common::TPerspectiveTransform transform = modulesToPicture(corners, columns, rows);

  const auto index = [columns](int column, int row) {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
  };
  // One row of x, y pairs, refilled for every row because the transform overwrites it in place.
  std::vector<float> centres(static_cast<std::size_t>(columns) * 2);
  std::vector<float> levels(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      centres[static_cast<std::size_t>(column) * 2] = static_cast<float>(column) + 0.5f;
      centres[static_cast<std::size_t>(column) * 2 + 1] = static_cast<float>(row) + 0.5f;
    }
    transform.transformPoints(centres);
    for (int column = 0; column < columns; ++column) {
      const float x = centres[static_cast<std::size_t>(column) * 2];
      const float y = centres[static_cast<std::size_t>(column) * 2 + 1];
      // The negated test also refuses NaN.
      if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) &&
            y < static_cast<float>(height))) {
        return std::nullopt;
      }
      levels[index(column, row)] = luminanceAt(pixels, width, height, x, y);
    }
  }

  // The levels the border shows for its dark modules and for its light ones.
  float darkSum = 0.0f;
  float lightSum = 0.0f;
  int darkCount = 0;
  int lightCount = 0;
  // The flag passed with each module, not its measured level, decides which mean it joins.
  forEachBorderModule(columns, rows, [&](int column, int row, bool dark) {
    (dark ? darkSum : lightSum) += levels[index(column, row)];
    ++(dark ? darkCount : lightCount);
  });
  const float dark = darkSum / static_cast<float>(darkCount);
  const float light = lightSum / static_cast<float>(lightCount);
  // Negated so that a NaN mean, which an empty group's 0/0 gives, is refused as well.
  if (!(dark < light)) {
    return std::nullopt;
  }
  // The fixed part of every threshold: means of 40 and 200 give 0.3 × 120 = 36.
  const float overall = (1.0f - kLocalWeight) * 0.5f * (dark + light);

  Common::TBitMatrix bits(columns, rows);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      float sum = 0.0f;
      int count = 0;
      // The window includes the module itself and is clipped at the grid's sides, so a corner
      // averages four levels; hence the running count.
      for (int r = std::max(row - 1, 0); r <= std::min(row + 1, rows - 1); ++r) {
        for (int c = std::max(column - 1, 0); c <= std::min(column + 1, columns - 1); ++c) {
          sum += levels[index(c, r)];
          ++count;
        }
      }
      // With that 36, a module blurred to 130 among eight of 200 has a mean of about 192 and a
      // threshold of about 171, so it reads dark although it lies above the midpoint 120. Where
      // all nine are 200 the threshold is 176 and the module stays light.
      const float threshold = kLocalWeight * sum / static_cast<float>(count) + overall;
      if (levels[index(column, row)] < threshold) {
        bits.setBit(column, row, true);
      }
    }
  }
  return bits;
}

}  // namespace tavoli::Datamatrix::Internal
