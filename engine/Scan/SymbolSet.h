// One entry per physical symbol, whichever reader, pass or row found it.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/Scan/SymbolReader.h"

namespace tavoli::Scan {

// The symbols of one scan in the order they were first found. A symbol found again — by another
// pass, on other rows, mirrored, or by a reader of the same family (UPC-A is EAN-13 with a
// leading 0) — is the same physical symbol when it says the same and the two outlines overlap;
// the same text at another place is another symbol. A value; one per scan.
class TSymbolSet {
 public:
  // Adds `symbol` unless it repeats one already held; true when added. `reach` (pixels) widens
  // what counts as a repeat of a linear symbol: a later pass, whose rows skip the area an
  // earlier pass read, finds the rest of a symbol only that far beyond it.
  bool add(TFoundSymbol symbol, float reach = 0.0f);

  [[nodiscard]] std::size_t size() const noexcept { return FSymbols.size(); }

  [[nodiscard]] bool empty() const noexcept { return FSymbols.empty(); }

  [[nodiscard]] const std::vector<TFoundSymbol>& symbols() const noexcept { return FSymbols; }

  [[nodiscard]] std::vector<TFoundSymbol> release() noexcept { return std::move(FSymbols); }

  // Whether `a` and `b` are one physical symbol; `reach` as for add.
  [[nodiscard]] static bool sameSymbol(const TFoundSymbol& a, const TFoundSymbol& b,
                                       float reach = 0.0f);

 private:
  std::vector<TFoundSymbol> FSymbols;
};

}  // namespace tavoli::Scan
