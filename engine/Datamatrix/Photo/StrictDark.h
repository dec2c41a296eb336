// The black matrix's dark kept only where the greyscale is dark against its wider surroundings:
// a block binarizer carries a threshold from a symbol's high-contrast blocks into the plain
// paper beside it, and in a shaded margin whole blocks then turn dark and join the symbol.
#pragma once

#include "engine/Common/BitMatrix.h"
#include "engine/LuminanceSource.h"

namespace tavoli::Datamatrix::Photo {

// `black` (the binarizer's matrix of `luminances`, of the same size) with a pixel cleared where
// its grey is not below the middle of the darkest and lightest grey within a block of 32 pixels
// around its own (a window of about 96 × 96 pixels), when that window holds some contrast; a
// plain window keeps the binarizer's answer. One pass over the picture to gather the blocks'
// extremes, one to threshold, a word of 32 pixels at a time.
// With `rowShift`, the blocks start that many rows further down (their columns stay a word
// wide): a symbol whose edge a block boundary cuts unluckily keeps its modules under another.
[[nodiscard]] Common::TBitMatrix strictDark(const Common::TBitMatrix& black,
                                            const TLuminanceSource& luminances, int rowShift = 0);

}  // namespace tavoli::Datamatrix::Photo
