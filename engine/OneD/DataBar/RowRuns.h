// A row as the DataBar readers measure it: its runs of light and dark and where each begins.
#pragma once

#include <vector>

#include "engine/Common/BitArray.h"

namespace tavoli::OneD::DataBar {

// Fills `runs` with the row's run lengths from its left edge, light and dark alternating, and
// `edges` with where each begins, plus the row's end; whether the first run is dark. Reuses the
// buffers.
bool rowRunsOf(const Common::TBitArray& row, std::vector<int>& edges, std::vector<int>& runs);

}  // namespace tavoli::OneD::DataBar
