// PDF417 symbols built from codewords for the tests and the benchmarks: error correction,
// row indicators, start and stop patterns, drawn as rows of modules.
#pragma once

#include <string>
#include <vector>

#include "engine/Platform/Bitmap.h"

namespace tavoli::test {

// Every codeword of a symbol of `columns` data columns at `ecLevel` holding `data` (without
// the length descriptor): length descriptor, data, padding (900) to fill the last row, then
// the error-correction codewords. At least 3 rows.
[[nodiscard]] std::vector<int> pdf417Codewords(const std::vector<int>& data, int columns,
                                               int ecLevel);

// The symbol's rows as module strings ('1' a bar): start pattern, left row indicator, data,
// right row indicator and stop pattern; `compact` leaves out the right indicator and cuts the
// stop pattern to one bar.
[[nodiscard]] std::vector<std::string> pdf417Rows(const std::vector<int>& codewords, int columns,
                                                  int ecLevel, bool compact = false);

// A white picture with the rows drawn `moduleWidth` pixels a module and `rowHeight` pixels a
// row, `quiet` pixels of margin; `upsideDown` turns it by 180 degrees.
[[nodiscard]] Platform::TBitmap renderPdf417(const std::vector<std::string>& rows, int moduleWidth,
                                             int rowHeight, int quiet = 20,
                                             bool upsideDown = false);

}  // namespace tavoli::test
