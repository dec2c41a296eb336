#include "engine/Pdf417/PDF417SymbolReader.h"

#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/Scan/ReadAreas.h"

namespace tavoli::Pdf417 {

std::vector<Scan::TFoundSymbol> TPDF417SymbolReader::readAll(TBinaryBitmap& image,
                                                             const TDecodeHints* hints,
                                                             const Scan::TReadAreas& done,
                                                             std::size_t limit) {
  std::vector<Scan::TFoundSymbol> found;
  const Common::TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) {
    return found;
  }
  for (const TPDF417Reader::TLocatedSymbol& symbol : FReader.readSymbols(
           *matrix,
           TPDF417Reader::TReadRequest{&image.LuminanceSource(), hints, limit, &FRows, &done})) {
    // Symbols centred in the areas done were left out.
    Quadrilateral position{};
    for (std::size_t i = 0; i < 4; ++i) {
      position[i] = Point{symbol.corners[i][0], symbol.corners[i][1]};
    }
    found.push_back(Scan::TFoundSymbol{TPDF417Reader::makeResult(symbol), position, {}});
  }
  return found;
}

}  // namespace tavoli::Pdf417
