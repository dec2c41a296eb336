#include "engine/OneD/UPCEANElementWidths.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace tavoli::OneD {

int elementWidthMismatch(const Common::TBitArray& row, int start, int end,
                         std::span<const TUPCEANElement> layout) {
  constexpr int kNoFit = 256;
  constexpr std::size_t kMaxElements = 16;
  assert(layout.size() <= kMaxElements);
  if (layout.empty() || layout.size() > kMaxElements || start >= end) {
    return kNoFit;
  }
  // Each element's width and centre, from the runs as the layout splits them.
  std::array<double, kMaxElements> width{};
  std::array<double, kMaxElements> centre{};
  int x = start;
  bool dark = false;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const int from = x;
    for (int r = 0; r < layout[i].runs; ++r) {
      if (x >= end) {
        return kNoFit;
      }
      x = dark ? row.getNextUnset(x) : row.getNextSet(x);
      dark = !dark;
    }
    x = std::min(x, end);
    width[i] = static_cast<double>(x - from);
    centre[i] = 0.5 * static_cast<double>(x + from);
  }
  if (x != end) {
    return kNoFit;
  }
  // The module's width along the row, fitted as a straight line through the elements (weighted by
  // their modules): seen at a slant, the far end of a symbol is narrower than the near one, evenly.
  double sw = 0.0;
  double sc = 0.0;
  double sm = 0.0;
  double scc = 0.0;
  double scm = 0.0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const auto modules = static_cast<double>(layout[i].modules);
    const double perModule = width[i] / modules;
    sw += modules;
    sc += modules * centre[i];
    sm += modules * perModule;
    scc += modules * centre[i] * centre[i];
    scm += modules * centre[i] * perModule;
  }
  const double spread = sw * scc - sc * sc;
  const double slope = spread > 1e-9 ? (sw * scm - sc * sm) / spread : 0.0;
  const double offset = (sm - slope * sc) / sw;
  double worst = 0.0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const double expected = static_cast<double>(layout[i].modules) * (offset + slope * centre[i]);
    if (!(expected > 0.0)) {
      return kNoFit;
    }
    // A pixel either way is forgiven: binarizing moves each edge by about half one.
    worst = std::max(worst, std::max(std::fabs(width[i] - expected) - 1.0, 0.0) / expected);
  }
  return static_cast<int>(std::min(worst * 256.0, static_cast<double>(kNoFit)));
}

}  // namespace tavoli::OneD
