// The shared reader design of the EAN/UPC symbologies (ISO/IEC 15420).
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/BarcodeFormat.h"
#include "engine/OneD/EANManufacturerOrgSupport.h"
#include "engine/OneD/OneDReader.h"
#include "engine/OneD/UPCEANElementWidths.h"
#include "engine/OneD/UPCEANExtensionSupport.h"

namespace tavoli::OneD {

// [first pixel, pixel after the last run] of a guard or pattern.
using TGuardRange = std::array<int, 2>;

// A digit's four runs in modules, starting with a space.
using TDigitPattern = std::array<int, 4>;

// Finds the start guard with its quiet zone, lets the concrete reader decode the digits, finds
// the end guard with its quiet zone, verifies the check digit and adds the add-on and country
// metadata. The digit buffer, the add-on readers and the counters of descendants are members;
// one reader serves one thread at a time.
class TUPCEANReader : public TOneDReader {
 public:
  static constexpr std::array<int, 3> kStartEndPattern{1, 1, 1};
  static constexpr std::array<int, 5> kMiddlePattern{1, 1, 1, 1, 1};
  static constexpr std::array<int, 6> kUPCEEndPattern{1, 1, 1, 1, 1, 1};
  // Number set A of the standard, digits 0-9.
  static constexpr std::array<TDigitPattern, 10> kLPatterns{{
      {3, 2, 1, 1},
      {2, 2, 2, 1},
      {2, 1, 2, 2},
      {1, 4, 1, 1},
      {1, 1, 3, 2},
      {1, 2, 3, 1},
      {1, 1, 1, 4},
      {1, 3, 1, 2},
      {1, 2, 1, 3},
      {3, 1, 1, 2},
  }};
  // Entries 0-9 are number set A; entry 10 + d is digit d of number set B (A read backwards).
  static constexpr std::array<TDigitPattern, 20> kLAndGPatterns = [] {
    std::array<TDigitPattern, 20> patterns{};
    for (std::size_t d = 0; d < 10; ++d) {
      patterns[d] = kLPatterns[d];
      for (std::size_t j = 0; j < 4; ++j) {
        patterns[10 + d][j] = kLPatterns[d][3 - j];
      }
    }
    return patterns;
  }();

  // The symbol on the row (with its add-on), or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  // Everything after the start guard `startGuardRange`: digits, end guard, trailing quiet zone,
  // check digit, add-on (ALLOWED_EAN_EXTENSIONS) and POSSIBLE_COUNTRY. nullptr on any failure.
  [[nodiscard]] virtual std::unique_ptr<TReadResult> DoDecodeRow(int rowNumber,
                                                                 Common::TBitArray& row,
                                                                 TGuardRange startGuardRange,
                                                                 const TDecodeHints* hints);

  // The first 1-1-1 guard with as much white before it as its own width, or nullopt.
  [[nodiscard]] static std::optional<TGuardRange> findStartGuardPattern(
      const Common::TBitArray& row);

  // The first run of `pattern` at or after `rowOffset`, beginning with white when `whiteFirst`,
  // or nullopt. REQUIRES: 2 <= pattern.size() <= 6, rowOffset >= 0.
  [[nodiscard]] static std::optional<TGuardRange> findGuardPattern(const Common::TBitArray& row,
                                                                   int rowOffset, bool whiteFirst,
                                                                   std::span<const int> pattern);

  // Measures four runs at `rowOffset` into `counters` and sets `digit` to the index of the best
  // matching entry of `patterns` (-1 for none). Returns true iff one matched.
  [[nodiscard]] static bool decodeDigit(const Common::TBitArray& row, std::span<int, 4> counters,
                                        int rowOffset, std::span<const TDigitPattern> patterns,
                                        int& digit);

  // Decodes up to six digits from `rowOffset` with the L and G patterns (fewer when the row ends
  // first), appending them to `resultString`; bit 5 - x of `lgPatternFound` is set when digit x
  // has G parity. Returns the offset just after the last digit, or -1.
  [[nodiscard]] static int decodeSixLAndGDigits(const Common::TBitArray& row,
                                                std::span<int, 4> counters, int rowOffset,
                                                std::string& resultString, int& lgPatternFound);

  // Decodes the `count` digits of an add-on from `rowOffset` with the L and G patterns, each
  // but the last followed by a separator (a space, then a bar), appending them to
  // `resultString`; bit count - 1 - x of `lgPatternFound` is set when digit x has G parity.
  // Returns the offset just after the last digit, or -1 when a digit does not decode or the
  // row ends before all `count` are read.
  [[nodiscard]] static int decodeAddOnLAndGDigits(const Common::TBitArray& row,
                                                  std::span<int, 4> counters, int rowOffset,
                                                  int count, std::string& resultString,
                                                  int& lgPatternFound);

  // The add-on of `count` digits after its start guard `startRange` on row `rowNumber`: the
  // digits are read into `text` (cleared first) with the L and G patterns and taken when
  // `parityFits(text, lgPatternFound)` (bit count - 1 - x of lgPatternFound: G parity of digit
  // x); the result as addOnResult makes it, or nullptr.
  template <typename ParityFits>
  [[nodiscard]] static std::unique_ptr<TReadResult> readAddOn(
      int rowNumber, const Common::TBitArray& row, TGuardRange startRange, int count,
      std::span<int, 4> counters, std::string& text, ParityFits parityFits) {
    text.clear();
    int lgPatternFound = 0;
    const int end =
        decodeAddOnLAndGDigits(row, counters, startRange[1], count, text, lgPatternFound);
    if (end < 0 || !parityFits(std::string_view(text), lgPatternFound)) {
      return nullptr;
    }
    return addOnResult(text, rowNumber, startRange, end);
  }

  // The read of an add-on (format UPC_EAN_EXTENSION) on row `rowNumber` whose start guard is
  // `startRange` and whose last digit ends at `end`: its points are the guard's centre and `end`.
  [[nodiscard]] static std::unique_ptr<TReadResult> addOnResult(std::string text, int rowNumber,
                                                                TGuardRange startRange, int end);

  // True iff `s` is all digits and passes the modulo-10 check of the standard.
  [[nodiscard]] static bool checkStandardUPCEANChecksum(std::string_view s);

  // Appends the digits between the guards to `resultString`; returns the offset just after the
  // last digit, or -1.
  [[nodiscard]] virtual int DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                                         std::string& resultString) = 0;

  [[nodiscard]] virtual TBarcodeFormat BarcodeFormat() const = 0;

  // True while the read has no add-on: a row through the add-on's shorter bars may show it.
  [[nodiscard]] bool mayShowMore(const TReadResult& result) const override;
  // The add-on's digits.
  [[nodiscard]] std::string describeMore(const TReadResult& result) const override;

 protected:
  TUPCEANReader() = default;

  // The end guard after the digits, or nullopt.
  [[nodiscard]] virtual std::optional<TGuardRange> decodeEndGuard(const Common::TBitArray& row,
                                                                  int endStart);
  [[nodiscard]] virtual bool verifyCheckDigit(std::string_view s) const;

  // White wanted before the start guard, in modules, beyond the guard's own three: 0 unless a
  // short symbology must not start right after a wide space of some other symbol's bars.
  [[nodiscard]] virtual int leadingQuietModules() const noexcept { return 0; }

  // The guards and digits from the start guard through the end guard: EAN-13's unless
  // overridden.
  [[nodiscard]] virtual std::span<const TUPCEANElement> elementLayout() const noexcept;

 private:
  // Adds the add-on after the end guard (which ends at `endGuardEnd`), if the row shows one, to
  // `read`; false when the hints' ALLOWED_EAN_EXTENSIONS do not list its length.
  [[nodiscard]] bool attachAddOn(TReadResult& read, int rowNumber, const Common::TBitArray& row,
                                 int endGuardEnd, const TDecodeHints* hints);

  // Up to `count` digits with the L and G patterns (fewer when the row ends first), skipping a
  // separator after each but the last when `separated`; bit count - 1 - x of `lgPatternFound`
  // marks G parity of digit x. Returns the offset after the last digit read, or -1.
  [[nodiscard]] static int decodeLAndGDigitRun(const Common::TBitArray& row,
                                               std::span<int, 4> counters, int rowOffset, int count,
                                               bool separated, std::string& resultString,
                                               int& lgPatternFound);

  std::string decodeRowStringBuffer;
  TUPCEANExtensionSupport extensionReader;
  TEANManufacturerOrgSupport eanManSupport;
};

}  // namespace tavoli::OneD
