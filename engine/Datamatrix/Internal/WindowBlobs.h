// The dark shapes of a window of the black matrix as runs of pixels joined into blobs: what the
// outline stages cut a symbol's rough corners from.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/Common/BitMatrix.h"

namespace tavoli::Datamatrix::Internal {

// The joined window as bit rows, `words` words a row, bit i of word k being column 32k + i:
// set where a dark pixel of the window lies within `gap` along the row and within `gap` down
// the column (a square of side 2 · gap + 1 around it), so that modules up to 2 · gap apart
// touch. A negative gap does the reverse: set only where every pixel of that square around is
// dark, so that thin lines and narrow bridges between shapes fall away. Whole words throughout:
// a few operations per 32 pixels and gap.
class TJoinedWindow final {
 public:
  // The caller keeps the window inside the picture. Row y of the window is picture row
  // top + y · rowStep: a step of 2 halves the work where shapes a few pixels tall are enough.
  TJoinedWindow(const Common::TBitMatrix& image, int left, int top, int width, int height, int gap,
                int rowStep = 1);

  [[nodiscard]] int width() const noexcept { return FWidth; }

  [[nodiscard]] int height() const noexcept { return FHeight; }

  // Row y's runs of set bits, first and last column, left to right.
  void runsOf(int y, std::vector<std::pair<int, int>>& runs) const;

 private:
  // The window's part of picture row y, nothing beyond its width.
  void copyRow(const Common::TBitMatrix& image, int left, int y, std::span<std::uint32_t> row);
  // Each set bit spread to its left and right neighbours, within the window.
  void widenByOne(std::span<std::uint32_t> row, std::vector<std::uint32_t>& scratch) const;
  // Each set bit kept only where both its neighbours are set.
  void narrowByOne(std::span<std::uint32_t> row, std::vector<std::uint32_t>& scratch) const;
  void clearBeyondWidth(std::span<std::uint32_t> row) const;

  int FWidth;
  int FHeight;
  int FWords;
  std::vector<std::uint32_t> FBits;
};

// The root of `run` in the union-find forest of runs, halving the path on the way.
[[nodiscard]] int rootOf(std::vector<int>& parent, int run);

// The window's 4-connected blobs as runs: run i lies on row rowOf[i], and runs of one blob share
// a root, the blob's first run in reading order. Runs on neighbouring rows that overlap in a
// column touch.
struct TBlobRuns {
  std::vector<std::pair<int, int>> runs;
  std::vector<int> rowOf;
  std::vector<int> parent;
};

[[nodiscard]] TBlobRuns blobRuns(const TJoinedWindow& joined);

}  // namespace tavoli::Datamatrix::Internal
