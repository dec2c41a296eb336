// A single-result reader seen as a symbol reader.
#pragma once

#include <memory>

#include "engine/Reader.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::Scan {

// Reports the one symbol a single-result reader finds, with the upright box around its points
// as the outline (a segment for a linear symbol's two ends), and nothing when that symbol starts
// inside an area already read. For formats that have no reader of their own for many symbols.
// Keeps its own copy of the hints it was made with, which the reader is given.
class TFirstSymbolReader final : public ISymbolReader {
 public:
  TFirstSymbolReader(std::unique_ptr<IReader> reader, const TDecodeHints* hints);

  [[nodiscard]] std::vector<TFoundSymbol> readAll(TBinaryBitmap& image, const TDecodeHints* hints,
                                                  const TReadAreas& done,
                                                  std::size_t limit) override;

 private:
  std::unique_ptr<IReader> FReader;
  TDecodeHints FHints;
};

}  // namespace tavoli::Scan
