// The run lengths of one row of a black matrix, a word at a time.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Common/BitMatrix.h"

namespace tavoli::Pdf417::Internal {

// `runs` gets the row's run lengths, white first (0 when the row starts black), alternating.
// With `mirrored` the row is read right to left. Reuses the caller's buffer.
void rowRuns(const Common::TBitMatrix& matrix, int y, bool mirrored, std::vector<int>& runs);

// The same for a row of `width` bits packed in `words` as TBitArray and TBitMatrix pack them.
void rowRuns(std::span<const std::uint32_t> words, int width, bool mirrored,
             std::vector<int>& runs);

}  // namespace tavoli::Pdf417::Internal
