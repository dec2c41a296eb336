// One pixel row through a PDF417 symbol: the start pattern and the codewords after it, each
// read from its eight bar and space widths. The row may be read as printed or mirrored (a
// symbol upside down shows its start pattern at the row's right end, reversed).
#pragma once

#include <span>
#include <vector>

namespace tavoli::Pdf417::Internal {

// A codeword read on a row: its value (−1 when unread), its cluster (0, 3, 6) and where it
// starts and ends, in pixels along the row as read.
struct TRowCodeword {
  int value = -1;
  int cluster = -1;
  float left = 0;
  float right = 0;
};

// What one row gave: the start pattern's outer edge, the module width it measured, and the
// codewords in their slots (slot 0 the left row indicator, then the data columns and the
// right row indicator), up to the stop pattern or the first run of unread slots.
struct TRowRead {
  int y = 0;
  bool mirrored = false;
  // A row read along a slanted line: its y moves by `slope` a pixel along, from `y` at x = 0.
  float slope = 0;
  float startX = 0;
  float moduleWidth = 0;
  // The end of the last codeword read, or of the stop pattern when it was found.
  float endX = 0;
  bool stopFound = false;
  std::vector<TRowCodeword> slots;
};

// Reads every start pattern on a row of run lengths (`runs[0]` white, possibly 0, then
// alternating; as read, left to right), appending one TRowRead per start pattern that is
// followed by at least one readable codeword. Allocation: the slots of each read.
void readRow(std::span<const int> runs, int y, bool mirrored, std::vector<TRowRead>& reads);

// The value and cluster of eight element widths in pixels, bar first, with `expectedCluster`
// (0, 3, 6) preferred or −1 for any: the widths scaled to 17 modules and rounded, or when that
// is no character, the nearest character one module away in two elements. {−1, −1} when none.
struct TCodewordMatch {
  int value = -1;
  int cluster = -1;
};

[[nodiscard]] TCodewordMatch matchCodeword(std::span<const int, 8> pixels, int expectedCluster);

}  // namespace tavoli::Pdf417::Internal
