// Code 39 read from a single row, with its optional check character and full-ASCII pairs.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD {

// Expands the full-ASCII pairs shared by Code 39 and Code 93. `escapes` names the four escape
// characters in the order $ % / + (Code 39 "$%/+", Code 93 "abcd"). Returns the empty text when
// an escape is last or its follower is not assigned.
[[nodiscard]] std::string expandFullAsciiPairs(std::string_view encoded, std::string_view escapes);

// Finds the start asterisk, classifies each character's nine elements as narrow or wide up to
// the stop asterisk, then optionally verifies the modulo-43 check character and expands
// full-ASCII pairs. The run counters and text builder are members, reused row to row; one reader
// serves one thread at a time.
class TCode39Reader final : public TOneDReader {
 public:
  // Start, one character, stop.
  [[nodiscard]] int minimumBars() const noexcept override { return 15; }

  // No check character unless asked for.
  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  // `usingCheckDigit`: the last character is a modulo-43 check character, verified and removed.
  // `extendedMode`: "$", "%", "/" and "+" pairs are expanded to full ASCII.
  TCode39Reader(bool usingCheckDigit, bool extendedMode)
      : FUsingCheckDigit(usingCheckDigit), FExtendedMode(extendedMode) {}

  // Text and two points, or nullptr. Reports no points through the callback.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  // The full-ASCII expansion of `encoded` ("+A" is "a", "%U" is NUL), or the empty text when an
  // escape has no follower or an invalid one.
  [[nodiscard]] static std::string expandFullAscii(std::string_view encoded);

 private:
  // The nine-bit wide/narrow encoding of the runs (bit 8 = first element), or -1 unless exactly
  // three elements are wide.
  [[nodiscard]] static int narrowWidePattern(std::span<const int> counters);

  bool FUsingCheckDigit;
  bool FExtendedMode;
  std::array<int, 9> FCounters{};
  std::string FDecodeRowResult;
};

}  // namespace tavoli::OneD
