// Rows of a tilted PDF417 symbol read again along the symbol's own rows: a pixel row through a
// symbol turned by a few degrees crosses from one symbol row into the next within a codeword
// or two, so the slant its start pattern's edge shows (fitted over the rows that found it) is
// followed instead.
#pragma once

#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Pdf417/Internal/RowReader.h"

namespace tavoli::Pdf417::Internal {

// Adds, for every group of start patterns that stand on a straight slanted edge (more than
// about a degree off, less than about 20; at least ten rows over 20 pixels, within a pixel of
// the fitted line), reads along lines square to that edge, sampled from `matrix` (nearest
// pixel). The pixel rows' reads stay: their y differs (a slanted read keeps its y where x is
// 0), so they form a symbol of their own, tried as well, and a poor fit costs nothing read.
// `runs` is a working buffer.
void rereadSlanted(const Common::TBitMatrix& matrix, std::vector<TRowRead>& reads,
                   std::vector<int>& runs);

}  // namespace tavoli::Pdf417::Internal
