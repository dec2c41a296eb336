#include "engine/Datamatrix/Internal/SizeChooser.h"

#include <algorithm>
#include <cstddef>

#include "engine/Common/PerspectiveTransform.h"
#include "engine/Datamatrix/Internal/Version.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// Modules must be at least this many pixels for the picture to show them.
constexpr double kMinModule = 1.5;
// Sizes whose borders disagree with the picture in more than this share of modules are noise.
constexpr double kMaxBorderMismatch = 0.2;
// The most a module may be longer one way than the other.
constexpr double kMaxModuleStretch = 2.2;

// The share of border modules that the picture shows wrongly for a columns × rows grid between
// the corners; anything over kMaxBorderMismatch once that many are wrong.
double borderMismatch(const TEdgeFitter& fitter, const Common::TPerspectiveTransform& transform,
                      int columns, int rows) {
  const int total = 2 * (columns + rows) - 4;
  const int allowed = static_cast<int>(kMaxBorderMismatch * total);
  int wrong = 0;
  int seen = 0;
  forEachBorderModule(columns, rows, [&](int column, int row, bool expectDark) {
    if (wrong > allowed) {
      return;
    }
    std::array<float, 2> point{static_cast<float>(column) + 0.5f, static_cast<float>(row) + 0.5f};
    transform.transformPoints(point);
    wrong +=
        fitter.dark({static_cast<double>(point[0]), static_cast<double>(point[1])}) != expectDark
            ? 1
            : 0;
    ++seen;
  });
  return wrong > allowed ? 1.0 : static_cast<double>(wrong) / seen;
}

}  // namespace

std::vector<TSizedOutline> chooseSizes(const TEdgeFitter& fitter,
                                       const std::array<TVec, 4>& outer) {
  std::vector<TSizedOutline> sized;
  const auto f = [](double v) {
    return static_cast<float>(v);
  };
  for (std::size_t turn = 0; turn < 4; ++turn) {
    const TVec topLeft = outer[turn];
    const TVec topRight = outer[(turn + 1) % 4];
    const TVec bottomRight = outer[(turn + 2) % 4];
    const TVec bottomLeft = outer[(turn + 3) % 4];
    const TOutlineCorners corners{{f(topLeft.x), f(topLeft.y)},
                                  {f(bottomLeft.x), f(bottomLeft.y)},
                                  {f(bottomRight.x), f(bottomRight.y)},
                                  {f(topRight.x), f(topRight.y)}};
    const double columnsLength =
        0.5 * (length(topRight - topLeft) + length(bottomRight - bottomLeft));
    const double rowsLength = 0.5 * (length(bottomLeft - topLeft) + length(bottomRight - topRight));
    for (const TVersion& version : TVersion::allVersions()) {
      const int columns = version.symbolSizeColumns();
      const int rows = version.symbolSizeRows();
      const double moduleX = columnsLength / columns;
      const double moduleY = rowsLength / rows;
      if (moduleX < kMinModule || moduleY < kMinModule || moduleX > kMaxModuleStretch * moduleY ||
          moduleY > kMaxModuleStretch * moduleX) {
        continue;
      }
      const double mismatch =
          borderMismatch(fitter, modulesToPicture(corners, columns, rows), columns, rows);
      if (mismatch <= kMaxBorderMismatch) {
        sized.push_back({corners, columns, rows, mismatch});
      }
    }
  }
  std::stable_sort(sized.begin(), sized.end(), [](const TSizedOutline& a, const TSizedOutline& b) {
    return a.mismatch < b.mismatch;
  });
  return sized;
}

}  // namespace tavoli::Datamatrix::Internal
