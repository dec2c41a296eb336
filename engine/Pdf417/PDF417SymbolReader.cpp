#include "engine/Pdf417/PDF417SymbolReader.h"

#include <algorithm>
#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/Pdf417/Internal/RowRuns.h"
#include "engine/Scan/ReadAreas.h"

namespace tavoli::Pdf417 {

namespace {

// Rows looked at across a patch, of those the linear readers binarized: a symbol of three
// rows at the least, each a few pixels high, fills most of the patch it was found as.
constexpr int kRowsLooked = 24;

}  // namespace

bool TPDF417SymbolReader::worthReading(TBinaryBitmap& patch) {
  const int height = patch.Height();
  const int step = std::max(1, height / kRowsLooked);
  for (int from = 0; from < height; from += step) {
    // The first row within the step that the linear readers binarized already.
    int y = from;
    while (y < std::min(from + step, height) && !patch.keptBlackRow(y, FRow)) {
      ++y;
    }
    if (y == std::min(from + step, height)) {
      continue;
    }
    for (const bool mirrored : {false, true}) {
      Internal::rowRuns(FRow.Bits(), FRow.Size(), mirrored, FRuns);
      FRowReads.clear();
      Internal::readRow(FRuns, y, mirrored, FRowReads);
      if (!FRowReads.empty()) {
        return true;
      }
    }
  }
  return false;
}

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
