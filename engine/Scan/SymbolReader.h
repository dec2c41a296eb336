// The interface of a reader that finds every symbol of its format in a picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHints.h"
#include "engine/ReadResult.h"
#include "engine/Scan/ReadAreas.h"
#include "tavoli/Barcode.h"

namespace tavoli {
class TBinaryBitmap;
}  // namespace tavoli

namespace tavoli::Scan {

// One symbol a reader found: the format reader's result (text, bytes, reference points, format,
// metadata) and the symbol's outline in the picture the reader was given, clockwise from the
// symbol's own top-left.
struct TFoundSymbol {
  std::unique_ptr<TReadResult> result;
  Quadrilateral position{};
  // For a message joined from a structured-append sequence: the parts' indices, in order.
  std::vector<int> joinedParts{};
};

// Finds every symbol of one format (or family) in a binary bitmap. Unlike IReader it does not
// stop at the first symbol: it reports each physical symbol once, skips anything that starts
// inside `done`, and stops after `limit` symbols (0: no limit). Finding nothing is an empty
// vector. Working buffers are members: one reader serves one thread at a time.
class ISymbolReader {
 public:
  virtual ~ISymbolReader() = default;
  ISymbolReader(const ISymbolReader&) = delete;
  ISymbolReader& operator=(const ISymbolReader&) = delete;

  // `hints` may be nullptr; they are only read.
  [[nodiscard]] virtual std::vector<TFoundSymbol> readAll(TBinaryBitmap& image,
                                                          const TDecodeHints* hints,
                                                          const TReadAreas& done,
                                                          std::size_t limit) = 0;

  // The rows that may hold bars (a nonzero byte each) of the pictures readAll is given next,
  // until changed, for readers that read rows: they may skip the others. Empty (the default)
  // for every row; a picture of another height is read whole. Readers of 2D symbols ignore it.
  virtual void focusRows(const std::vector<std::uint8_t>& /*rows*/) {}

  // A cheap look at a bar patch before readAll, once the row readers have read it (the rows
  // they asked for are binarized and kept by `patch`): false when readAll would surely find
  // nothing there. A reader that needs more than rows (a whole black matrix) answers early;
  // the default does not look.
  [[nodiscard]] virtual bool worthReading(TBinaryBitmap& /*patch*/) { return true; }

 protected:
  ISymbolReader() = default;
};

}  // namespace tavoli::Scan
