// Interleaved 2 of 5 read from a single row.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD {

// Finds the start pattern and, on the mirrored row, the stop pattern, each with ten narrow
// widths of quiet zone, and decodes digit pairs between them (bars carry the first digit of a
// pair, spaces the second). The narrow width measured at the start is a member shared by the two
// quiet-zone tests of one row; one reader serves one thread at a time.
class TITFReader final : public TOneDReader {
 public:
  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  [[nodiscard]] bool endsAtRowEnd() const noexcept override { return true; }

  TITFReader() = default;

  // The digits and two points (also reported through NEED_RESULT_POINT_CALLBACK), or nullptr.
  // The length must be in ALLOWED_LENGTHS (default 6, 8, 10, 12, 14), exceed its largest entry
  // or exceed 14. `row` is mirrored and restored while the call runs.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

 private:
  [[nodiscard]] std::optional<std::array<int, 2>> findStartGuard(const Common::TBitArray& row);
  [[nodiscard]] std::optional<std::array<int, 2>> findEndGuard(Common::TBitArray& row);
  [[nodiscard]] static std::optional<std::array<int, 2>> findItfGuard(const Common::TBitArray& row,
                                                                      int rowOffset,
                                                                      std::span<const int> pattern);
  [[nodiscard]] bool hasQuietZone(const Common::TBitArray& row, int position) const;
  [[nodiscard]] static bool decodeDigitPairs(const Common::TBitArray& row, int payloadStart,
                                             int payloadEnd, std::string& resultString);
  // The digit 0-9 of five runs, or -1.
  [[nodiscard]] static int matchDigit(std::span<const int> counters);

  int FNarrowLineWidth = -1;
};

}  // namespace tavoli::OneD
