// Code 128 (ISO/IEC 15417) read from a single row.
#pragma once

#include <array>
#include <memory>
#include <optional>

#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD {

// Finds a start character with its quiet zone, reads symbol characters through code sets A, B
// and C (with SHIFT, FNC1 and FNC4) up to the stop character and verifies the modulo-103 check
// character. Keeps no state between rows; one reader serves one thread at a time.
class TCode128Reader final : public TOneDReader {
 public:
  // Start, one character, check, stop.
  [[nodiscard]] int minimumBars() const noexcept override { return 13; }

  TCode128Reader() = default;

  // Symbol characters of ISO/IEC 15417, bar first, in modules. 0-105 have six runs of 11 modules;
  // 106 (stop) has seven runs, of which only the first six are read.
  static constexpr std::array<std::array<int, 7>, 107> kCodePatterns{{
      {2, 1, 2, 2, 2, 2}, {2, 2, 2, 1, 2, 2}, {2, 2, 2, 2, 2, 1},    {1, 2, 1, 2, 2, 3},
      {1, 2, 1, 3, 2, 2}, {1, 3, 1, 2, 2, 2}, {1, 2, 2, 2, 1, 3},    {1, 2, 2, 3, 1, 2},
      {1, 3, 2, 2, 1, 2}, {2, 2, 1, 2, 1, 3}, {2, 2, 1, 3, 1, 2},    {2, 3, 1, 2, 1, 2},
      {1, 1, 2, 2, 3, 2}, {1, 2, 2, 1, 3, 2}, {1, 2, 2, 2, 3, 1},    {1, 1, 3, 2, 2, 2},
      {1, 2, 3, 1, 2, 2}, {1, 2, 3, 2, 2, 1}, {2, 2, 3, 2, 1, 1},    {2, 2, 1, 1, 3, 2},
      {2, 2, 1, 2, 3, 1}, {2, 1, 3, 2, 1, 2}, {2, 2, 3, 1, 1, 2},    {3, 1, 2, 1, 3, 1},
      {3, 1, 1, 2, 2, 2}, {3, 2, 1, 1, 2, 2}, {3, 2, 1, 2, 2, 1},    {3, 1, 2, 2, 1, 2},
      {3, 2, 2, 1, 1, 2}, {3, 2, 2, 2, 1, 1}, {2, 1, 2, 1, 2, 3},    {2, 1, 2, 3, 2, 1},
      {2, 3, 2, 1, 2, 1}, {1, 1, 1, 3, 2, 3}, {1, 3, 1, 1, 2, 3},    {1, 3, 1, 3, 2, 1},
      {1, 1, 2, 3, 1, 3}, {1, 3, 2, 1, 1, 3}, {1, 3, 2, 3, 1, 1},    {2, 1, 1, 3, 1, 3},
      {2, 3, 1, 1, 1, 3}, {2, 3, 1, 3, 1, 1}, {1, 1, 2, 1, 3, 3},    {1, 1, 2, 3, 3, 1},
      {1, 3, 2, 1, 3, 1}, {1, 1, 3, 1, 2, 3}, {1, 1, 3, 3, 2, 1},    {1, 3, 3, 1, 2, 1},
      {3, 1, 3, 1, 2, 1}, {2, 1, 1, 3, 3, 1}, {2, 3, 1, 1, 3, 1},    {2, 1, 3, 1, 1, 3},
      {2, 1, 3, 3, 1, 1}, {2, 1, 3, 1, 3, 1}, {3, 1, 1, 1, 2, 3},    {3, 1, 1, 3, 2, 1},
      {3, 3, 1, 1, 2, 1}, {3, 1, 2, 1, 1, 3}, {3, 1, 2, 3, 1, 1},    {3, 3, 2, 1, 1, 1},
      {3, 1, 4, 1, 1, 1}, {2, 2, 1, 4, 1, 1}, {4, 3, 1, 1, 1, 1},    {1, 1, 1, 2, 2, 4},
      {1, 1, 1, 4, 2, 2}, {1, 2, 1, 1, 2, 4}, {1, 2, 1, 4, 2, 1},    {1, 4, 1, 1, 2, 2},
      {1, 4, 1, 2, 2, 1}, {1, 1, 2, 2, 1, 4}, {1, 1, 2, 4, 1, 2},    {1, 2, 2, 1, 1, 4},
      {1, 2, 2, 4, 1, 1}, {1, 4, 2, 1, 1, 2}, {1, 4, 2, 2, 1, 1},    {2, 4, 1, 2, 1, 1},
      {2, 2, 1, 1, 1, 4}, {4, 1, 3, 1, 1, 1}, {2, 4, 1, 1, 1, 2},    {1, 3, 4, 1, 1, 1},
      {1, 1, 1, 2, 4, 2}, {1, 2, 1, 1, 4, 2}, {1, 2, 1, 2, 4, 1},    {1, 1, 4, 2, 1, 2},
      {1, 2, 4, 1, 1, 2}, {1, 2, 4, 2, 1, 1}, {4, 1, 1, 2, 1, 2},    {4, 2, 1, 1, 1, 2},
      {4, 2, 1, 2, 1, 1}, {2, 1, 2, 1, 4, 1}, {2, 1, 4, 1, 2, 1},    {4, 1, 2, 1, 2, 1},
      {1, 1, 1, 1, 4, 3}, {1, 1, 1, 3, 4, 1}, {1, 3, 1, 1, 4, 1},    {1, 1, 4, 1, 1, 3},
      {1, 1, 4, 3, 1, 1}, {4, 1, 1, 1, 1, 3}, {4, 1, 1, 3, 1, 1},    {1, 1, 3, 1, 4, 1},
      {1, 1, 4, 1, 3, 1}, {3, 1, 1, 1, 4, 1}, {4, 1, 1, 1, 3, 1},    {2, 1, 1, 4, 1, 2},
      {2, 1, 1, 2, 1, 4}, {2, 1, 1, 2, 3, 2}, {2, 3, 3, 1, 1, 1, 2},
  }};

  // Text, the code values as raw bytes (start, data, check, stop) and two points, or nullptr.
  // With ASSUME_GS1 an FNC1 becomes "]C1" at the start of the text, otherwise character 29.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

 private:
  // [start of the start character, its end, its code value], or nullopt.
  [[nodiscard]] static std::optional<std::array<int, 3>> findStartCode(
      const Common::TBitArray& row);
  // The code value 0-106 of the character at `rowOffset`, or -1.
  [[nodiscard]] static int readCodeValue(const Common::TBitArray& row, std::span<int> counters,
                                         int rowOffset);
};

}  // namespace tavoli::OneD
