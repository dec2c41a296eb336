// Light-on-dark symbols (a code shown on a dark screen, printed white on a dark label) seen
// as dark-on-light.
//
// Takes a black matrix; returns a new matrix of the same size with every bit flipped. Costs one
// pass over the matrix's words and one matrix of memory, owned by the caller.
#pragma once

#include "engine/Common/BitMatrix.h"

namespace tavoli::QrCode::Internal {

[[nodiscard]] Common::TBitMatrix invertedCopy(const Common::TBitMatrix& matrix);

}  // namespace tavoli::QrCode::Internal
