// Builds ECC 200 Data Matrix symbols in memory for tests: codeword streams, Reed–Solomon
// blocks, module placement, finder and timing borders, and pictures of the result.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "tavoli/Barcode.h"
#include "tests/support/ModuleRendering.h"

namespace tavoli::test {

// `text` in ASCII encodation: digit pairs as one codeword, characters above 127 behind an
// upper shift. No padding.
[[nodiscard]] std::vector<std::uint8_t> dmAsciiCodewords(std::string_view text);

// `data` padded to `capacity` codewords: the pad codeword 129, then the 253-state randomised
// pads of ISO/IEC 16022 §5.2.3. REQUIRES: data.size() <= capacity.
[[nodiscard]] std::vector<std::uint8_t> dmPadded(std::span<const std::uint8_t> data, int capacity);

// The number of data codewords of the rows × columns size. REQUIRES: a valid ECC 200 size.
[[nodiscard]] int dmDataCapacity(int rows, int columns);

// The placement matrix (data region without borders) of numRows × numColumns filled with
// `codewords` in the order of ISO/IEC 16022 Annex F, written as the standard's own placement
// routine writes it; the fixed corner pattern goes where no codeword reaches.
// REQUIRES: codewords holds every codeword the matrix takes.
[[nodiscard]] Common::TBitMatrix dmPlaceCodewords(int numRows, int numColumns,
                                                  std::span<const std::uint8_t> codewords);

// The rows × columns symbol (true = dark) with the interleaved codeword stream `codewords`
// (exactly the version's totalCodewords) placed in its regions and the regions framed by their
// finder and timing edges.
[[nodiscard]] Common::TBitMatrix dmSymbolFromCodewords(int rows, int columns,
                                                       std::span<const std::uint8_t> codewords);

// The whole rows × columns symbol (true = dark) holding `dataCodewords` (exactly
// dmDataCapacity of them): error correction added, blocks interleaved, codewords placed,
// regions framed by their finder and timing edges. With `checkRoundRestarts` the check
// codewords start a new round at block 0 instead of carrying on (libdmtx's 144 × 144 layout).
[[nodiscard]] Common::TBitMatrix buildDataMatrixModules(int rows, int columns,
                                                        std::span<const std::uint8_t> dataCodewords,
                                                        bool checkRoundRestarts = false);

// The same for ASCII text, padded.
[[nodiscard]] Common::TBitMatrix buildDataMatrixForText(int rows, int columns,
                                                        std::string_view text);

// Draws the grid onto `canvas` turned by `degrees` (clockwise on screen) about (centreX, centreY)
// at `scale` pixels per module, inside a light quiet zone `quietZone` modules wide that covers
// whatever the canvas held there; each pixel takes the module under its centre. Returns the
// symbol's outer corners clockwise from its own top-left (the top end of the solid edge).
inline Quadrilateral drawDataMatrix(Common::TBitMatrix& canvas, const Common::TBitMatrix& modules,
                                    float scale, float degrees, float centreX, float centreY,
                                    int quietZone) {
  return drawTurned(canvas, modules, scale, degrees, centreX, centreY, quietZone);
}

}  // namespace tavoli::test
