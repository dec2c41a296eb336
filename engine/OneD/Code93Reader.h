// Code 93 read from a single row, with its two check characters and full-ASCII shift pairs.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD {

// Finds the start asterisk, measures each character as nine modules in six runs up to the stop
// asterisk and its termination bar, verifies both check characters and expands the shift pairs.
// The run counters and text builder are members, reused row to row; one reader serves one thread
// at a time.
class TCode93Reader final : public TOneDReader {
 public:
  // Start, one character, two checks, stop, end bar.
  [[nodiscard]] int minimumBars() const noexcept override { return 16; }

  TCode93Reader() = default;

  // Text and two points (also reported through NEED_RESULT_POINT_CALLBACK), or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  // True iff text[position] is the modulo-47 check character of the characters before it, with
  // weights 1, 2, ... restarting after `weightLimit`. REQUIRES: 0 <= position < text.size().
  [[nodiscard]] static bool verifyCheckCharacter(std::string_view text, int position,
                                                 int weightLimit);

 private:
  // The nine-module encoding of six runs (bit 8 = first module, set = bar), or -1 when a run
  // rounds to fewer than one or more than four modules.
  [[nodiscard]] static int moduleRunPattern(std::span<const int> counters);

  std::array<int, 6> FCounters{};
  std::string FDecodeRowResult;
};

}  // namespace tavoli::OneD
