// A row as the DataBar readers measure it: its runs of light and dark and where each begins.
#pragma once

#include <vector>

#include "engine/Common/BitArray.h"

namespace tavoli::OneD::DataBar {

struct TMeasuredRow {
  // The row's run lengths from its left edge, light and dark alternating.
  std::vector<int> runs;
  // Where each run begins, plus the row's end.
  std::vector<int> edges;
  bool firstDark = false;
  int width = 0;

  // Measures `row`, reusing the buffers; true when its width differs from the row measured
  // before: a picture of another size, where nothing kept from earlier rows applies.
  bool measure(const Common::TBitArray& row);
};

}  // namespace tavoli::OneD::DataBar
