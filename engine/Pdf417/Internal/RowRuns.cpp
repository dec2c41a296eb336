/*
 * Measures one row of a packed bit matrix as alternating white and black run lengths; the matrix
 * overload only slices out the row's words for the span overload.
 */
#include "engine/Pdf417/Internal/RowRuns.h"

#include <algorithm>
#include <cstddef>

#include "engine/Common/BitRuns.h"

namespace tavoli::Pdf417::Internal {

void rowRuns(const Common::TBitMatrix& matrix, int y, bool mirrored, std::vector<int>& runs) {
  const std::size_t rowSize = static_cast<std::size_t>(matrix.rowSize());
  rowRuns(matrix.bits().subspan(static_cast<std::size_t>(y) * rowSize, rowSize), matrix.width(),
          mirrored, runs);
}

void rowRuns(std::span<const std::uint32_t> row, int width, bool mirrored, std::vector<int>& runs) {
  runs.clear();
  // A width below 1 gets the 0 too, so `runs` is never left empty.
  if (width < 1 || Common::bitAt(row, 0)) {
    runs.push_back(0);
  }
  for (int x = 0; x < width;) {
    const int length = Common::runLengthFrom(row, x, width);
    runs.push_back(length);
    x += length;
  }
  if (mirrored) {
    // A row that starts black keeps its 0, now last: {0, 1, 2} becomes {2, 1, 0}.
    std::reverse(runs.begin(), runs.end());
    // White comes first, so an even count means the last run was black: {2, 1} ends as {0, 1, 2}.
    if (runs.size() % 2 == 0) {
      // Ends black: the reversed row starts black.
      runs.insert(runs.begin(), 0);
    }
  }
}

}  // namespace tavoli::Pdf417::Internal
