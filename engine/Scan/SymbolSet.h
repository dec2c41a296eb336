// One entry per physical symbol, whichever reader, pass or row found it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Scan/SymbolReader.h"

namespace tavoli::Scan {

// The symbols of one scan, each with the rank of what found it, in the order they were first
// found. A symbol found again — by another
// pass, on other rows, mirrored, or by a reader of the same family (UPC-A is EAN-13 with a
// leading 0) — is the same physical symbol when it says the same and the two outlines overlap;
// the same text at another place is another symbol. A value; one per scan.
class TSymbolSet {
 public:
  // Adds `symbol` unless it repeats one already held; true when added. `reach` (pixels) widens
  // what counts as a repeat of a linear symbol: a later pass, whose rows skip the area an
  // earlier pass read, finds the rest of a symbol only that far beyond it. `rank` orders what
  // release() gives.
  bool add(TFoundSymbol symbol, float reach = 0.0f, std::size_t rank = 0);

  [[nodiscard]] std::size_t size() const noexcept { return FSymbols.size(); }

  [[nodiscard]] bool empty() const noexcept { return FSymbols.empty(); }

  [[nodiscard]] const std::vector<TFoundSymbol>& symbols() const noexcept { return FSymbols; }

  // The symbols by rank, those of one rank in the order first found; the set is left empty.
  [[nodiscard]] std::vector<TFoundSymbol> release();

  // Whether `a` and `b` are one physical symbol; `reach` as for add.
  [[nodiscard]] static bool sameSymbol(const TFoundSymbol& a, const TFoundSymbol& b,
                                       float reach = 0.0f);

 private:
  std::vector<TFoundSymbol> FSymbols;
  std::vector<std::size_t> FRanks;
};

}  // namespace tavoli::Scan
