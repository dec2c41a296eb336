// Rows of a tilted or sheared PDF417 symbol read again along the symbol's own rows: a pixel row
// through a symbol turned by a few degrees crosses from one symbol row into the next within a
// codeword or two, so lines leaving the start pattern's edge (fitted over the rows that found
// it) at the slope that reads the most codewords are followed instead. Seen at a slant, a
// label's rows need not stand square to its start edge, and in perspective they fan out.
#pragma once

#include <span>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Pdf417/Internal/RowReader.h"

namespace tavoli::Pdf417::Internal {

// Appends to `added`, for every group of `reads` whose start patterns stand on a straight edge
// (less than about 20° off the vertical; at least ten rows over 20 pixels, within a pixel of
// the fitted line), the reads along lines that leave that edge at the row slope each half of
// the edge reads best with (up to about 31° either way; blended between the halves), sampled
// from `matrix` (nearest pixel). Nothing is added where the best slope is level: the pixel rows
// are those lines. A slanted read keeps its y where x is 0. `runs` is a working buffer.
void rereadSlanted(const Common::TBitMatrix& matrix, std::span<const TRowRead> reads,
                   std::vector<TRowRead>& added, std::vector<int>& runs);

// Appends to `symbols`, for every group of `starts` (rows that found a start pattern, as
// findGreyStarts gives them) on a straight edge, the same starts as reads along lines square to
// that edge (no codewords), one list a group: the lines for rereadGrey to follow through a
// symbol turned by a few degrees whose codewords the pixel rows cannot read.
void squareToEdge(std::span<const TRowRead> starts, std::vector<std::vector<TRowRead>>& symbols);

}  // namespace tavoli::Pdf417::Internal
