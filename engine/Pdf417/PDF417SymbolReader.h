// Every PDF417 symbol of a picture for the multi-symbol scan: the rows of the pass's black
// matrix read once, every symbol they make up decoded.
#pragma once

#include <memory>
#include <vector>

#include "engine/Pdf417/PDF417Reader.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::Pdf417 {

// Owns its reader (and the reader's row buffers): one thread at a time.
class TPDF417SymbolReader final : public Scan::ISymbolReader {
 public:
  TPDF417SymbolReader() = default;

  [[nodiscard]] std::vector<Scan::TFoundSymbol> readAll(TBinaryBitmap& image,
                                                        const TDecodeHints* hints,
                                                        const Scan::TReadAreas& done,
                                                        std::size_t limit) override;

 private:
  TPDF417Reader FReader;
};

}  // namespace tavoli::Pdf417
