// Every PDF417 symbol of a picture for the multi-symbol scan: the rows of the pass's black
// matrix read once, every symbol they make up decoded.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/Common/BitArray.h"
#include "engine/Pdf417/Internal/RowReader.h"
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

  // Only the rows near bar patches are read (a picture of another height is read whole).
  void focusRows(const std::vector<std::uint8_t>& rows) override { FRows = rows; }

  // Whether a few of the patch's rows show a start pattern followed by a codeword: the black
  // matrix readAll needs would cost a bar patch more than all its row reads together.
  [[nodiscard]] bool worthReading(TBinaryBitmap& patch) override;

 private:
  TPDF417Reader FReader;
  std::vector<std::uint8_t> FRows;
  Common::TBitArray FRow;
  std::vector<int> FRuns;
  std::vector<Internal::TRowRead> FRowReads;
};

}  // namespace tavoli::Pdf417
