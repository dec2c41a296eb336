// Whether the guards and digits of an EAN/UPC read are as wide as their modules say.
#pragma once

#include <span>

#include "engine/Common/BitArray.h"

namespace tavoli::OneD {

// One element of an EAN/UPC symbol along the row: a guard or a digit, as `runs` runs of
// alternating colour `modules` modules wide.
struct TUPCEANElement {
  int runs = 0;
  int modules = 0;
};

// The largest mismatch, in 1/256 of the width expected, between an element's width and the width
// its modules take where it stands: the runs from `start` (the light run after the start guard)
// to `end` (where the end guard begins) split into `layout` (which must cover them exactly), and
// the module's width fitted along the row as a straight line, a pixel either way forgiven. 256
// when the runs do not fit the layout. A symbol, even one seen at a slant, keeps every element
// within a few hundredths of this; a row through text that passes the digit patterns does not,
// for each digit's runs are measured against that digit's own width alone.
// REQUIRES: layout.size() <= 16.
[[nodiscard]] int elementWidthMismatch(const Common::TBitArray& row, int start, int end,
                                       std::span<const TUPCEANElement> layout);

}  // namespace tavoli::OneD
