// The PDF417 member of the format readers: rows of the black matrix read across (as printed
// and mirrored), grouped into symbols, error-corrected and decoded.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/DecoderResult.h"
#include "engine/Pdf417/Internal/RowReader.h"
#include "engine/ReadResult.h"
#include "engine/Reader.h"

namespace tavoli::Pdf417 {

// Owns its row buffers, so one reader serves one thread at a time.
class TPDF417Reader final : public IReader {
 public:
  TPDF417Reader() = default;

  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) override;
  // nullptr when nothing is read; `hints` (may be nullptr) give the character set.
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image,
                                                    const TDecodeHints* hints) override;

  void reset() override {}

  // A symbol read: its message and its outline in the matrix's coordinates, clockwise from
  // the symbol's own top-left.
  struct TLocatedSymbol {
    std::unique_ptr<TDecoderResult> decoded;
    std::array<std::array<float, 2>, 4> corners{};
    int rows = 0;
    int columns = 0;
  };

  // Every symbol the rows of `matrix` show, up to `limit` (0: all). `rows` (when not empty,
  // one byte a matrix row) marks the rows worth reading; the others are skipped.
  [[nodiscard]] std::vector<TLocatedSymbol> readSymbols(const Common::TBitMatrix& matrix,
                                                        const TDecodeHints* hints,
                                                        std::size_t limit,
                                                        const std::vector<std::uint8_t>& rows);

  // The read result of a located symbol: format, text, bytes, points (the four corners) and
  // metadata (EC level, symbology identifier, byte segments, Macro PDF417 fields).
  [[nodiscard]] static std::unique_ptr<TReadResult> makeResult(const TLocatedSymbol& symbol);

 private:
  std::vector<int> FRuns;
  std::vector<Internal::TRowRead> FReads;
};

}  // namespace tavoli::Pdf417
