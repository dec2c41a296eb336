// The PDF417 member of the format readers: rows of the black matrix read across (as printed
// and mirrored), grouped into symbols, error-corrected and decoded.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/DecoderResult.h"
#include "engine/LuminanceSource.h"
#include "engine/Pdf417/Internal/GreyRows.h"
#include "engine/Pdf417/Internal/RowReader.h"
#include "engine/ReadResult.h"
#include "engine/Reader.h"
#include "engine/Scan/ReadAreas.h"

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

  // What readSymbols reads besides the matrix, and how much.
  struct TReadRequest {
    // The greyscale the matrix was made from: rows whose start patterns make up a symbol that
    // does not decode are read again from it. May be nullptr.
    const TLuminanceSource* luminances = nullptr;
    // May be nullptr; gives the character set.
    const TDecodeHints* hints = nullptr;
    // At most this many symbols (0: all).
    std::size_t limit = 0;
    // When it holds one byte a matrix row, marks the rows worth reading; the others are
    // skipped.
    const std::vector<std::uint8_t>* rows = nullptr;
    // Symbols centred in these areas were read before: they are neither decoded nor read
    // again. May be nullptr.
    const Scan::TReadAreas* done = nullptr;
    // When nothing else reads, start patterns the black matrix does not show (modules under
    // about two pixels) are looked for on the greyscale. Off in the scans for now: the edges of
    // a matrix symbol's modules line up as such starts, and reading the lines through them
    // costs a QR Code scene many times its own read.
    bool greyStarts = false;
  };

  // Every symbol the rows of `matrix` show.
  [[nodiscard]] std::vector<TLocatedSymbol> readSymbols(const Common::TBitMatrix& matrix,
                                                        const TReadRequest& request);

  // The read result of a located symbol: format, text, bytes, points (the four corners) and
  // metadata (EC level, symbology identifier, byte segments, Macro PDF417 fields).
  [[nodiscard]] static std::unique_ptr<TReadResult> makeResult(const TLocatedSymbol& symbol);

 private:
  std::vector<int> FRuns;
  std::vector<Internal::TRowRead> FReads;
  std::vector<Internal::TRowRead> FSlanted;
  std::vector<std::vector<Internal::TRowRead>> FUndecoded;
  std::vector<Internal::TRowRead> FGreyReads;
  std::vector<Internal::TRowRead> FGreyStarts;
  Internal::TGreyBuffers FGreyBuffers;
  // How many symbols the reads given to decodeSymbols last made up, decoded or not.
  std::size_t FGrids = 0;

  // The symbols the pixel rows' reads (FReads) make up, decoded into `found`; those that do
  // not decode read again along their own rows and, with `luminances` (may be nullptr), from
  // the greyscale. True when the request's limit is reached.
  bool readRows(const Common::TBitMatrix& matrix, const TReadRequest& request,
                const TLuminanceSource* luminances, std::vector<TLocatedSymbol>& found);
  // The symbols whose start patterns only the greyscale shows, decoded into `found`.
  void readGreyStarts(const Common::TBitMatrix& matrix, const TReadRequest& request,
                      const TLuminanceSource& luminances, std::vector<TLocatedSymbol>& found);

  // Decodes the symbols `reads` make up into `found` (up to the limit), skipping those whose
  // centre lies in one found before or in the areas done; the reads of each symbol that did not
  // decode are appended to `undecoded`, a list a symbol. True when the limit is reached.
  bool decodeSymbols(const std::vector<Internal::TRowRead>& reads, int width,
                     const TReadRequest& request, std::vector<TLocatedSymbol>& found,
                     std::vector<std::vector<Internal::TRowRead>>* undecoded);
};

}  // namespace tavoli::Pdf417
