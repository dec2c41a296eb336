// From the rows read through one PDF417 symbol to its codeword grid: rows grouped by where
// their start patterns stand, rows, columns and error-correction level voted from the row
// indicators, each row placed by its indicator, and each cell's value voted over the rows
// that crossed it. A cell no row read is an erasure.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/Pdf417/Internal/RowReader.h"

namespace tavoli::Pdf417::Internal {

struct TSymbolGrid {
  int rows = 0;
  int columns = 0;
  int ecLevel = 0;
  // rows × columns, row after row; 0 in an erased cell.
  std::vector<int> codewords;
  std::vector<int> erasures;
  // The outline in picture coordinates, clockwise from the symbol's own top-left: the start
  // and end of its first and last rows read.
  std::array<std::array<float, 2>, 4> corners{};
  float moduleWidth = 0;
  // Where the reads that make it up stand in the reads given.
  std::vector<std::size_t> reads;
};

// Every symbol the reads make up, largest first; `pictureWidth` maps mirrored reads back.
[[nodiscard]] std::vector<TSymbolGrid> assembleSymbols(const std::vector<TRowRead>& reads,
                                                       int pictureWidth);

}  // namespace tavoli::Pdf417::Internal
