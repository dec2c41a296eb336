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
  for (const TPDF417Reader::TLocatedSymbol& symbol :
       FReader.readSymbols(*matrix, hints, 0, FRows)) {
    Quadrilateral position{};
    float cx = 0;
    float cy = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      position[i] = Point{symbol.corners[i][0], symbol.corners[i][1]};
      cx += symbol.corners[i][0] / 4;
      cy += symbol.corners[i][1] / 4;
    }
    if (done.contains(cx, cy)) {
      continue;
    }
    found.push_back(Scan::TFoundSymbol{TPDF417Reader::makeResult(symbol), position, {}});
    if (limit != 0 && found.size() >= limit) {
      break;
    }
  }
  return found;
}

}  // namespace tavoli::Pdf417
