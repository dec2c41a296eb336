// Every Data Matrix symbol in a picture, each with its outline.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Datamatrix/DataMatrixReader.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::Datamatrix {

// Reads each ECC 200 symbol of a picture once: the detector from the picture's centre, then every
// patch of the black matrix that looks like a module grid, the largest first, and next to each
// symbol read the places its neighbours would take on a sheet of like symbols. A start inside
// `done` or inside a symbol already read is skipped, and a symbol whose centre lies in either is
// not reported again. Each result is what TDataMatrixReader gives for that symbol; `position` is
// its fitted outer outline, clockwise from its own top-left (the top end of the solid edge).
// PURE_BARCODE reads the one upright symbol the picture holds. The number of starts grows with the
// picture's area (a few dozen at 2 MP), each one detection and a few outline fits. A photo of
// 4 MP or more that holds symbols is then read once more window by window around them
// (readAround). Owns its reader and decoder: one object serves one thread at a time.
class TDataMatrixSymbolReader final : public Scan::ISymbolReader {
 public:
  TDataMatrixSymbolReader() = default;

  [[nodiscard]] std::vector<Scan::TFoundSymbol> readAll(TBinaryBitmap& image,
                                                        const TDecodeHints* hints,
                                                        const Scan::TReadAreas& done,
                                                        std::size_t limit) override;

 private:
  // readAll without PURE_BARCODE; `lookAround` allows readAround (a window's read does not look
  // around once more).
  [[nodiscard]] std::vector<Scan::TFoundSymbol> readPicture(TBinaryBitmap& image,
                                                            const Scan::TReadAreas& done,
                                                            std::size_t limit, bool lookAround);

  [[nodiscard]] std::vector<Scan::TFoundSymbol> readPure(TBinaryBitmap& image,
                                                         const Scan::TReadAreas& done);

  // What one readAll keeps between its stages (defined beside readAll).
  struct TSession;

  // Every solid L in the picture, read from its own outline, in the passes the picture allows.
  void readFinderLs(TSession& session, const Common::TBitMatrix& blackMatrix,
                    const TLuminanceSource& luminances);

  // In a large picture where symbols were read, the picture is searched once more in windows
  // twice their typical side across, each binarized afresh and read on its own, for one symbol
  // more. Block thresholds and the shapes the L search joins depend on all that lies around: on
  // a sheet of thirty labels photographed at a slant, a symbol that reads alone can be missed
  // among the others. Four grids of at most kMaxWindows windows; none where the middle shows no
  // print or lies in a symbol read.
  void readAround(TSession& session, const TLuminanceSource& luminances);
  // One window of readAround: `reach` pixels each way around (x, y).
  void readWindow(TSession& session, const TLuminanceSource& luminances, int x, int y, int reach);

  TDataMatrixReader FReader;
};

}  // namespace tavoli::Datamatrix
