// Joining the parts of a QR Code structured-append sequence or of a Macro PDF417 file.
#pragma once

#include <optional>
#include <vector>

#include "engine/Scan/SymbolReader.h"

namespace tavoli::Scan {

// A part's place in its sequence, as its QR symbol states it: the sequence indicator's high
// nibble is the part's index, its low nibble the count less one. For a Macro PDF417 segment:
// its segment index, the segment count (the last segment's index + 1 when no count is given)
// and its file ID hashed into `parity`.
struct TSequencePart {
  int index = 0;
  int count = 0;
  int parity = 0;
};

// The part `result` is, or nullopt when it is no part of a sequence.
[[nodiscard]] std::optional<TSequencePart> sequencePart(const TReadResult& result);

// One joined message for each sequence whose every part is among `symbols`: the parts' texts and
// bytes in index order, the outline around them all, the first part's metadata. Parts of one
// sequence share count and parity; where a part is present twice (two copies of a sequence in
// one picture) the first found is used. The joined symbols come in the order of their first part.
[[nodiscard]] std::vector<TFoundSymbol> joinSequences(const std::vector<TFoundSymbol>& symbols);

}  // namespace tavoli::Scan
