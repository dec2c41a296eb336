// The five-digit EAN/UPC add-on (a suggested price).
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Common/BitArray.h"
#include "engine/ReadResult.h"

namespace tavoli::OneD {

// Reads a five-digit add-on whose parity pattern encodes its check digit. Keeps its run counters
// and text builder as members; one instance serves one thread at a time.
class TUPCEANExtension5Support final {
 public:
  // The add-on after its start guard `extensionStartRange`, with SUGGESTED_PRICE, or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, const Common::TBitArray& row,
                                                       std::array<int, 2> extensionStartRange);

  // The price text of a five-digit add-on: "$" for a leading 5, "?" for 0, nothing otherwise;
  // "90000" gives the empty text, "99991" "0.00" and "99990" "Used".
  // REQUIRES: raw holds five digits.
  [[nodiscard]] static std::string formatSuggestedPrice(std::string_view raw);

  // (3 x digits at n-1, n-3, ... + 9 x digits at n-2, n-4, ...) mod 10; a character that is
  // not a digit counts as 0.
  [[nodiscard]] static int addOnCheckDigit(std::string_view s);

 private:
  std::array<int, 4> FDecodeMiddleCounters{};
  std::string FDecodeRowStringBuffer;
};

}  // namespace tavoli::OneD
