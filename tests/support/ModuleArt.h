// Module grids written as ASCII art, one string a row, for tests and benchmarks that hold a
// symbol made by another encoder.
#pragma once

#include <span>
#include <string_view>

#include "engine/Common/BitMatrix.h"

namespace tavoli::test {

// The grid whose row y is rows[y], `dark` marking a dark module and anything else a light one.
// REQUIRES: at least one row, all rows of one non-zero length.
[[nodiscard]] Common::TBitMatrix modulesFromArt(std::span<const std::string_view> rows,
                                                char dark = '#');

}  // namespace tavoli::test
