/*
 * Turns a window of the black matrix into a bit mask with its shapes thickened or thinned, then
 * into runs grouped by blob. The constructor does the thickening or thinning 32 pixels at a time,
 * first along each row and then down the columns. blobRuns reads the finished mask row by row
 * through runsOf and links overlapping runs in a union-find forest. Links there may still pass
 * through other runs, so a run's blob is found with rootOf, not by reading its parent directly.
 */
#include "engine/Datamatrix/Internal/WindowBlobs.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace tavoli::Datamatrix::Internal {

TJoinedWindow::TJoinedWindow(const Common::TBitMatrix& image, int left, int top, int width,
                             int height, int gap, int rowStep)
    : FWidth(width), FHeight(height), FWords((width + 31) / 32) {
  const auto words = static_cast<std::size_t>(FWords);
  // The row pass gets its own buffer because the column pass reads each row several times and must
  // not meet its own results.
  std::vector<std::uint32_t> across(words * static_cast<std::size_t>(height));
  std::vector<std::uint32_t> scratch(words);
  const int reach = gap < 0 ? -gap : gap;
  for (int y = 0; y < height; ++y) {
    const std::span<std::uint32_t> row(across.data() + static_cast<std::size_t>(y) * words, words);
    copyRow(image, left, top + y * rowStep, row);
    for (int step = 0; step < reach; ++step) {
      if (gap > 0) {
        widenByOne(row, scratch);
      } else {
        narrowByOne(row, scratch);
      }
    }
  }
  // Start from the value that leaves the operation unchanged: all ones for AND, all zeros for OR.
  FBits.assign(across.size(), gap < 0 ? ~0u : 0u);
  for (int y = 0; y < height; ++y) {
    std::uint32_t* out = FBits.data() + static_cast<std::size_t>(y) * words;
    // Rows outside the window are skipped. The reach counts window rows, so with a rowStep of 2 a
    // gap of 1 spans two picture rows each way.
    for (int from = std::max(y - reach, 0); from <= std::min(y + reach, height - 1); ++from) {
      const std::uint32_t* in = across.data() + static_cast<std::size_t>(from) * words;
      for (std::size_t k = 0; k < words; ++k) {
        out[k] = gap < 0 ? out[k] & in[k] : out[k] | in[k];
      }
    }
  }
}

// Appends without clearing `runs`; blobRuns relies on this to collect all rows in one list.
void TJoinedWindow::runsOf(int y, std::vector<std::pair<int, int>>& runs) const {
  const std::uint32_t* row =
      FBits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FWords);
  // Kept across words, so a run over a word boundary stays whole: columns 30 to 33 set bit 30 of
  // word 0 as start and close at bit 2 of word 1, giving (30, 33).
  int start = -1;
  for (int k = 0; k < FWords; ++k) {
    const std::uint32_t word = row[k];
    int bit = 0;
    while (bit < 32) {
      // Looking for the next set bit outside a run, the next clear one inside.
      const std::uint32_t rest = (start < 0 ? word : ~word) >> bit;
      if (rest == 0) {
        break;
      }
      bit += std::countr_zero(rest);
      if (start < 0) {
        start = 32 * k + bit;
      } else {
        runs.emplace_back(start, 32 * k + bit - 1);
        start = -1;
      }
    }
  }
  // Still open only when the last word is full to bit 31; otherwise the cleared bits beyond the
  // width have closed the run.
  if (start >= 0) {
    runs.emplace_back(start, FWidth - 1);
  }
}

void TJoinedWindow::copyRow(const Common::TBitMatrix& image, int left, int y,
                            std::span<std::uint32_t> row) {
  const std::span<const std::uint32_t> bits = image.bits();
  const std::size_t rowStart =
      static_cast<std::size_t>(y) * static_cast<std::size_t>(image.rowSize());
  const int shift = left & 31;
  for (int k = 0; k < FWords; ++k) {
    const int w = (left >> 5) + k;
    std::uint32_t word = bits[rowStart + static_cast<std::size_t>(w)] >> shift;
    // A shift by 32 would be undefined, and past the row's last word lies the next row's data.
    // With left = 40, the low 24 bits come from word 1 and the upper 8 from word 2.
    if (shift != 0 && w + 1 < image.rowSize()) {
      word |= bits[rowStart + static_cast<std::size_t>(w) + 1] << (32 - shift);
    }
    row[static_cast<std::size_t>(k)] = word;
  }
  clearBeyondWidth(row);
}

void TJoinedWindow::widenByOne(std::span<std::uint32_t> row,
                               std::vector<std::uint32_t>& scratch) const {
  std::copy(row.begin(), row.end(), scratch.begin());
  const std::size_t words = row.size();
  for (std::size_t k = 0; k < words; ++k) {
    // Read from the copy: the previous word in `row` is already widened and would spread a bit too
    // far.
    const std::uint32_t word = scratch[k];
    // A higher bit is a column further right, so bit 31 of the word before is the left neighbour
    // of bit 0.
    const std::uint32_t below = k > 0 ? scratch[k - 1] >> 31 : 0u;
    const std::uint32_t above = k + 1 < words ? scratch[k + 1] << 31 : 0u;
    row[k] = word | (word << 1) | below | (word >> 1) | above;
  }
  clearBeyondWidth(row);
}

void TJoinedWindow::narrowByOne(std::span<std::uint32_t> row,
                                std::vector<std::uint32_t>& scratch) const {
  std::copy(row.begin(), row.end(), scratch.begin());
  const std::size_t words = row.size();
  for (std::size_t k = 0; k < words; ++k) {
    const std::uint32_t word = scratch[k];
    // Beyond the window's ends counts as set, so that a shape there is not cut back.
    const std::uint32_t below = k > 0 ? scratch[k - 1] >> 31 : 1u;
    const std::uint32_t above = k + 1 < words ? scratch[k + 1] << 31 : 0x80000000u;
    // Inside a word, 01110 becomes 00100.
    row[k] = word & ((word << 1) | below) & ((word >> 1) | above);
  }
  clearBeyondWidth(row);
}

void TJoinedWindow::clearBeyondWidth(std::span<std::uint32_t> row) const {
  if (const int used = FWidth & 31; used != 0) {
    // For a width of 40 the last word keeps its low 8 bits; a multiple of 32 needs no mask.
    row.back() &= (1u << used) - 1u;
  }
}

int rootOf(std::vector<int>& parent, int run) {
  while (parent[static_cast<std::size_t>(run)] != run) {
    const auto at = static_cast<std::size_t>(run);
    // Links lead to earlier runs and a root to itself, so stepping to the grandparent cannot
    // overshoot.
    parent[at] = parent[static_cast<std::size_t>(parent[at])];
    run = parent[at];
  }
  return run;
}

TBlobRuns blobRuns(const TJoinedWindow& joined) {
  TBlobRuns blobs;
  std::size_t previousFirst = 0;
  for (int y = 0; y < joined.height(); ++y) {
    const std::size_t first = blobs.runs.size();
    joined.runsOf(y, blobs.runs);
    for (std::size_t i = first; i < blobs.runs.size(); ++i) {
      blobs.rowOf.push_back(y);
      blobs.parent.push_back(static_cast<int>(i));
    }
    // Both rows' runs are in column order: walk them together.
    std::size_t above = previousFirst;
    std::size_t here = first;
    while (above < first && here < blobs.runs.size()) {
      const auto [aboveStart, aboveEnd] = blobs.runs[above];
      const auto [hereStart, hereEnd] = blobs.runs[here];
      // Ends are inclusive: (0, 4) and (5, 9) touch only diagonally and stay apart.
      if (aboveStart <= hereEnd && hereStart <= aboveEnd) {
        const int a = rootOf(blobs.parent, static_cast<int>(above));
        const int b = rootOf(blobs.parent, static_cast<int>(here));
        // The smaller index stays root, which keeps a blob's root its first run.
        blobs.parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
      }
      // The run ending first can meet nothing further in the other row; the longer one stays, so
      // (0, 9) above joins both (2, 3) and (6, 7).
      if (aboveEnd < hereEnd) {
        ++above;
      } else {
        ++here;
      }
    }
    // After an empty row this equals the next row's `first`, so nothing is joined across the gap.
    previousFirst = first;
  }
  return blobs;
}

}  // namespace tavoli::Datamatrix::Internal
