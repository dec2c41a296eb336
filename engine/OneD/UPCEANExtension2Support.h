// The two-digit EAN/UPC add-on (an issue number).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/Common/BitArray.h"
#include "engine/ReadResult.h"

namespace tavoli::OneD {

// Reads a two-digit add-on whose parity encodes the value modulo 4. Keeps its run counters and
// text builder as members; one instance serves one thread at a time.
class TUPCEANExtension2Support final {
 public:
  // The add-on after its start guard `extensionStartRange`, with ISSUE_NUMBER, or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, const Common::TBitArray& row,
                                                       std::array<int, 2> extensionStartRange);

 private:
  std::array<int, 4> FDecodeMiddleCounters{};
  std::string FDecodeRowStringBuffer;
};

}  // namespace tavoli::OneD
