#include "engine/Pdf417/Internal/RowRuns.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace tavoli::Pdf417::Internal {

void rowRuns(const Common::TBitMatrix& matrix, int y, bool mirrored, std::vector<int>& runs) {
  const std::size_t rowSize = static_cast<std::size_t>(matrix.rowSize());
  rowRuns(matrix.bits().subspan(static_cast<std::size_t>(y) * rowSize, rowSize), matrix.width(),
          mirrored, runs);
}

void rowRuns(std::span<const std::uint32_t> row, int width, bool mirrored, std::vector<int>& runs) {
  runs.clear();
  bool black = false;
  int runStart = 0;
  int x = 0;
  while (x < width) {
    const std::uint32_t word = row[static_cast<std::size_t>(x >> 5)] >> (x & 31);
    const std::uint32_t differs = black ? ~word : word;
    const int available = std::min(32 - (x & 31), width - x);
    const int same = differs == 0 ? available : std::min(std::countr_zero(differs), available);
    x += same;
    if (same < available) {
      runs.push_back(x - runStart);
      runStart = x;
      black = !black;
    }
  }
  runs.push_back(width - runStart);
  if (mirrored) {
    std::reverse(runs.begin(), runs.end());
    if (runs.size() % 2 == 0) {
      // Ends black: the reversed row starts black.
      runs.insert(runs.begin(), 0);
    }
  }
}

}  // namespace tavoli::Pdf417::Internal
