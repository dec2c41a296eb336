#include "engine/OneD/BarRegions.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>

#include "engine/Scan/Outline.h"

namespace tavoli::OneD {
namespace {

// Colour changes counted in one cell (or block), along four steps: (1, 0), (0, 1), (1, 1) and
// (−1, 1). Across parallel bars whose normal is n, a step s meets changes in proportion to
// |n · s|; texture and noise change about equally every way.
struct TChanges {
  std::uint32_t across = 0;
  std::uint32_t down = 0;
  std::uint32_t fall = 0;
  std::uint32_t rise = 0;

  TChanges& operator+=(const TChanges& other) noexcept {
    across += other.across;
    down += other.down;
    fall += other.fall;
    rise += other.rise;
    return *this;
  }
};

// The set bits of each 16-bit half of `word`, the low half's count in the low 16 bits and the
// high half's in the high 16 bits: two cells' counts in one addition.
constexpr std::uint32_t halfCounts(std::uint32_t word) noexcept {
  word = word - ((word >> 1) & 0x55555555u);
  word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0Fu;
  return (word + (word >> 8)) & 0x001F001Fu;
}

// Rows sampled per cell: every other row.
constexpr int kRowsPerCell = kBarCell / 2;
// Colour changes a row of a cell must cross on average, across the bars: a lone edge or line
// crosses one or two.
constexpr double kMinChangesPerRow = 3.5;
// Changes along the bars (the fewest of the four steps) against across them (the most): at
// most about 0.3 for clean bars at any angle, 0.7 for noise that changes every way alike.
constexpr double kMaxChangeRatio = 0.45;
// Cells join one patch when their bars run this close to the patch's way.
constexpr double kJoinDegrees = 15.0;
constexpr double kNone = -1.0;

// The way across the bars of a cell or block of `scale` × `scale` cells, or kNone.
double barDirection(const TChanges& c, int scale) {
  const double across = c.across;
  const double down = c.down;
  const double most =
      std::max({across, down, static_cast<double>(c.fall), static_cast<double>(c.rise)});
  const double fewest =
      std::min({across, down, static_cast<double>(c.fall), static_cast<double>(c.rise)});
  const double strength = std::hypot(across, down);
  if (strength < kMinChangesPerRow * kRowsPerCell * scale || fewest > kMaxChangeRatio * most) {
    return kNone;
  }
  const double degrees = std::atan2(down, across) * 180.0 / std::numbers::pi;
  // Steps down and to the right cross more changes than steps down and to the left when the
  // normal points that way.
  return c.fall >= c.rise ? degrees : std::fmod(180.0 - degrees, 180.0);
}

// Counts the changes of every cell, row of cells by row of cells.
std::vector<TChanges> countChanges(const Common::TBitMatrix& matrix, int cellsX, int cellsY) {
  std::vector<TChanges> cells(static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsY));
  const std::span<const std::uint32_t> bits = matrix.bits();
  const auto stride = static_cast<std::size_t>(matrix.rowSize());
  const auto words = static_cast<std::size_t>((cellsX + 1) / 2);
  std::vector<TChanges> packed(words);
  for (int cy = 0; cy < cellsY; ++cy) {
    std::fill(packed.begin(), packed.end(), TChanges{});
    for (int k = 0; k < kRowsPerCell; ++k) {
      // Alternate parities, so that rows of bars on a two-pixel grid cannot all fall between
      // the pairs compared.
      const int y = cy * kBarCell + 2 * k + (k & 1);
      if (y + 1 >= matrix.height()) {
        break;
      }
      const std::uint32_t* row = bits.data() + static_cast<std::size_t>(y) * stride;
      const std::uint32_t* below = row + stride;
      for (std::size_t i = 0; i < words; ++i) {
        const std::uint32_t word = row[i];
        const std::uint32_t next = i + 1 < stride ? row[i + 1] : 0u;
        const std::uint32_t under = below[i];
        const std::uint32_t underNext = i + 1 < stride ? below[i + 1] : 0u;
        const std::uint32_t underPrevious = i > 0 ? below[i - 1] : 0u;
        // Bit j of each: pixel x against its neighbour one step on.
        TChanges& counts = packed[i];
        counts.across += halfCounts(word ^ ((word >> 1) | (next << 31)));
        counts.down += halfCounts(word ^ under);
        counts.fall += halfCounts(word ^ ((under >> 1) | (underNext << 31)));
        counts.rise += halfCounts(word ^ ((under << 1) | (underPrevious >> 31)));
      }
    }
    for (int cx = 0; cx < cellsX; ++cx) {
      const TChanges& both = packed[static_cast<std::size_t>(cx / 2)];
      const int shift = (cx & 1) * 16;
      TChanges& cell = cells[static_cast<std::size_t>(cy) * static_cast<std::size_t>(cellsX) +
                             static_cast<std::size_t>(cx)];
      cell.across = (both.across >> shift) & 0xFFFFu;
      cell.down = (both.down >> shift) & 0xFFFFu;
      cell.fall = (both.fall >> shift) & 0xFFFFu;
      cell.rise = (both.rise >> shift) & 0xFFFFu;
    }
  }
  return cells;
}

// The cells of a picture, row by row.
struct TCellGrid {
  int cellsX;
  int cellsY;

  [[nodiscard]] std::size_t at(int cx, int cy) const noexcept {
    return static_cast<std::size_t>(cy) * static_cast<std::size_t>(cellsX) +
           static_cast<std::size_t>(cx);
  }
};

// The way across the bars of each cell, or kNone: the finest scale (a cell, or a block of 2 × 2
// or 4 × 4 cells) at which it shows bars decides.
std::vector<double> cellWays(const std::vector<TChanges>& changes, const TCellGrid& grid) {
  std::vector<double> way(changes.size(), kNone);
  for (const int scale : {1, 2, 4}) {
    for (int by = 0; by + scale <= grid.cellsY; by += scale) {
      for (int bx = 0; bx + scale <= grid.cellsX; bx += scale) {
        TChanges block;
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            block += changes[grid.at(bx + dx, by + dy)];
          }
        }
        const double degrees = barDirection(block, scale);
        if (degrees == kNone) {
          continue;
        }
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            double& cell = way[grid.at(bx + dx, by + dy)];
            cell = cell == kNone ? degrees : cell;
          }
        }
      }
    }
  }
  return way;
}

// A patch of neighbouring cells whose bars run one way; its buffers are reused patch to patch.
struct TPatch {
  std::vector<std::pair<int, int>> cells;
  std::vector<std::pair<int, int>> pending;
  // The way as the mean of doubled angles, so that 1 and 179 degrees agree.
  double sumCos = 0.0;
  double sumSin = 0.0;

  [[nodiscard]] double meanWay() const {
    const double degrees = std::atan2(sumSin, sumCos) * 90.0 / std::numbers::pi;
    return degrees < 0.0 ? degrees + 180.0 : degrees;
  }
};

// Grows `patch` from cell (x, y) over the untaken neighbours whose way is within kJoinDegrees of
// the patch's, taking them.
void growPatch(const std::vector<double>& way, const TCellGrid& grid, int x, int y,
               std::vector<bool>& taken, TPatch& patch) {
  patch.cells.clear();
  patch.pending.clear();
  patch.sumCos = 0.0;
  patch.sumSin = 0.0;
  const auto take = [&](int cx, int cy) {
    taken[grid.at(cx, cy)] = true;
    const double doubled = way[grid.at(cx, cy)] * std::numbers::pi / 90.0;
    patch.sumCos += std::cos(doubled);
    patch.sumSin += std::sin(doubled);
    patch.cells.emplace_back(cx, cy);
    patch.pending.emplace_back(cx, cy);
  };
  take(x, y);
  while (!patch.pending.empty()) {
    const auto [cx, cy] = patch.pending.back();
    patch.pending.pop_back();
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = cx + dx;
        const int ny = cy + dy;
        if (nx < 0 || ny < 0 || nx >= grid.cellsX || ny >= grid.cellsY || taken[grid.at(nx, ny)] ||
            way[grid.at(nx, ny)] == kNone ||
            wayDifference(way[grid.at(nx, ny)], patch.meanWay()) > kJoinDegrees) {
          continue;
        }
        take(nx, ny);
      }
    }
  }
}

// The region of a patch: its way, its cell count, and the rectangle along that way around it.
TBarRegion regionOf(const TPatch& patch) {
  TBarRegion region;
  region.degrees = patch.meanWay();
  region.cells = static_cast<int>(patch.cells.size());
  const double radians = region.degrees * std::numbers::pi / 180.0;
  const double nx = std::cos(radians);
  const double ny = std::sin(radians);
  double alongMin = HUGE_VAL;
  double alongMax = -HUGE_VAL;
  double acrossMin = HUGE_VAL;
  double acrossMax = -HUGE_VAL;
  for (const auto& [cx, cy] : patch.cells) {
    const double px = (cx + 0.5) * kBarCell;
    const double py = (cy + 0.5) * kBarCell;
    const double along = px * nx + py * ny;
    const double across = -px * ny + py * nx;
    alongMin = std::min(alongMin, along);
    alongMax = std::max(alongMax, along);
    acrossMin = std::min(acrossMin, across);
    acrossMax = std::max(acrossMax, across);
  }
  const double half = 0.5 * kBarCell;
  const auto corner = [nx, ny](double along, double across) {
    return Point{static_cast<float>(along * nx - across * ny),
                 static_cast<float>(along * ny + across * nx)};
  };
  region.outline = {
      corner(alongMin - half, acrossMin - half), corner(alongMax + half, acrossMin - half),
      corner(alongMax + half, acrossMax + half), corner(alongMin - half, acrossMax + half)};
  return region;
}

}  // namespace

double wayDifference(double a, double b) noexcept {
  const double d = std::fabs(a - b);
  return std::min(d, 180.0 - d);
}

std::vector<TBarRegion> findBarRegions(const Common::TBitMatrix& matrix) {
  const int cellsX = matrix.width() / kBarCell;
  const int cellsY = matrix.height() / kBarCell;
  if (cellsX < 2 || cellsY < 1) {
    return {};
  }
  const TCellGrid grid{cellsX, cellsY};
  const std::vector<double> way = cellWays(countChanges(matrix, cellsX, cellsY), grid);
  std::vector<TBarRegion> regions;
  std::vector<bool> taken(way.size(), false);
  TPatch patch;
  for (int y = 0; y < cellsY; ++y) {
    for (int x = 0; x < cellsX; ++x) {
      if (way[grid.at(x, y)] == kNone || taken[grid.at(x, y)]) {
        continue;
      }
      growPatch(way, grid, x, y, taken, patch);
      if (patch.cells.size() >= 2) {
        regions.push_back(regionOf(patch));
      }
    }
  }
  std::stable_sort(regions.begin(), regions.end(),
                   [](const TBarRegion& a, const TBarRegion& b) { return a.cells > b.cells; });
  if (regions.size() > kMaxRegions) {
    regions.resize(kMaxRegions);
  }
  return regions;
}

double gradientWay(std::span<const std::uint8_t> grey, int width, int height,
                   const TBarRegion& region) {
  const auto [left, top, right, bottom] = Scan::outlineBox(region.outline);
  if (width < 3 || height < 3 ||
      grey.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return region.degrees;
  }
  const int x0 =
      static_cast<int>(std::clamp(std::floor(left), 1.0f, static_cast<float>(width - 2)));
  const int x1 =
      static_cast<int>(std::clamp(std::ceil(right), 1.0f, static_cast<float>(width - 2)));
  const int y0 =
      static_cast<int>(std::clamp(std::floor(top), 1.0f, static_cast<float>(height - 2)));
  const int y1 =
      static_cast<int>(std::clamp(std::ceil(bottom), 1.0f, static_cast<float>(height - 2)));
  const auto stride = static_cast<std::size_t>(width);
  // The structure tensor: the sums of gx², gy² and gx·gy. Its main axis is the gradient's way
  // whichever way each edge's gradient points.
  double xx = 0.0;
  double yy = 0.0;
  double xy = 0.0;
  for (int y = y0; y <= y1; y += 2) {
    const std::uint8_t* row = grey.data() + static_cast<std::size_t>(y) * stride;
    // 1 <= y <= height - 2: both neighbouring rows lie in the picture.
    const std::uint8_t* above = row - stride;
    const std::uint8_t* below = row + stride;
    for (int x = x0; x <= x1; x += 2) {
      if (!Scan::insideOutline(region.outline, static_cast<float>(x), static_cast<float>(y))) {
        continue;
      }
      const auto i = static_cast<std::size_t>(x);
      const double gx = static_cast<double>(row[i + 1]) - static_cast<double>(row[i - 1]);
      const double gy = static_cast<double>(below[i]) - static_cast<double>(above[i]);
      xx += gx * gx;
      yy += gy * gy;
      xy += gx * gy;
    }
  }
  if (xx + yy <= 0.0) {
    return region.degrees;
  }
  const double degrees = 0.5 * std::atan2(2.0 * xy, xx - yy) * 180.0 / std::numbers::pi;
  return degrees < 0.0 ? degrees + 180.0 : degrees;
}

}  // namespace tavoli::OneD
