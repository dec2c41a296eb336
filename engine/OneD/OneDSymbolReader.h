// Every symbol of one linear symbology in a picture, read with that symbology's row reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/Common/BitArray.h"
#include "engine/OneD/OneDReader.h"
#include "engine/OneD/RowReadGroups.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::OneD {

// Drives a TOneDReader over every kRowStep-th row of the picture, top to bottom, as read and
// mirrored, and reads on past each symbol found on a row (at most kMaxReadsPerRow a row each
// way); parts of a row inside `done` are blanked first. TRowReadGroups joins the row reads into
// symbols, keeping the row reader's guards (a second row, the wait for an add-on). With
// TRY_HARDER (and not TRY_HARDER_WITHOUT_ROTATION) the picture turned by 90 degrees is scanned
// too, its points mapped back and ORIENTATION set as TOneDReader::decode sets it, without
// reporting again what the first pass found.
//
// Costs one row decode per row and direction plus one for each symbol read on a row, and two
// rows of the picture's width. Owns its row reader and buffers: one thread at a time.
class TOneDSymbolReader final : public Scan::ISymbolReader {
 public:
  static constexpr int kMaxReadsPerRow = 16;
  // Quiet zones a row is read on from after a read fails, each way: one finds the symbol beside
  // another, a second one a symbol past two stretches of print or speckle whose start patterns
  // a reader that stops at the first it meets (ITF's) tried first. Each more costs a row decode
  // on every row of text or texture near bars.
  static constexpr int kMaxSkipsPerRow = 2;

  // REQUIRES: reader != nullptr.
  explicit TOneDSymbolReader(std::unique_ptr<TOneDReader> reader);

  [[nodiscard]] std::vector<Scan::TFoundSymbol> readAll(TBinaryBitmap& image,
                                                        const TDecodeHints* hints,
                                                        const Scan::TReadAreas& done,
                                                        std::size_t limit) override;

  // Applies to the picture as given, not to the picture turned by TRY_HARDER.
  void focusRows(const std::vector<std::uint8_t>& rows) override { FFocus = rows; }

 private:
  // Scans `image` row by row into FGroups and moves up to `limit` symbols (0: all) to `found`.
  // Rows whose byte in `focus` is 0 are not read, unless `focus` does not fit the image.
  void scanPicture(TBinaryBitmap& image, const TDecodeHints* hints, const Scan::TReadAreas& done,
                   std::size_t limit, std::span<const std::uint8_t> focus,
                   std::vector<Scan::TFoundSymbol>& found);

  // Reads FRow (row `y`, blanked where it must not be read) as it is and then mirrored, each
  // way until nothing more is found, into FGroups.
  void readRow(int y, const TDecodeHints* hints, const TDecodeHints* hintsForMirrored);

  std::unique_ptr<TOneDReader> FReader;
  TRowReadGroups FGroups;
  Common::TBitArray FRawRow;
  Common::TBitArray FRow;
  // FRow cut short, for a reader that looks for the end from the row's far end.
  Common::TBitArray FPart;
  // The row as readRow got it, less the symbols read on it: the mirrored reads start from it,
  // not from what the forward reads' skips left of the row.
  Common::TBitArray FUnskipped;
  std::vector<std::pair<int, int>> FSpans;
  // Rows of the picture to read (see ISymbolReader::focusRows); empty for all.
  std::vector<std::uint8_t> FFocus;
};

}  // namespace tavoli::OneD
