// UPC-E (zero-suppressed UPC-A) read from a single row.
#pragma once

#include <string>
#include <string_view>

#include "engine/OneD/UPCEANReader.h"

namespace tavoli::OneD {

// Six digits in number sets A/B whose parity gives the number system and check digit, then the
// six-module end guard. The text is eight digits: number system, six digits, check digit. The
// digit counters are a member; one reader serves one thread at a time.
class TUPCEReader final : public TUPCEANReader {
 public:
  // Two guards and six digits.
  [[nodiscard]] int minimumBars() const noexcept override { return 17; }

  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  TUPCEReader() = default;

  [[nodiscard]] int DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                                 std::string& resultString) override;

  [[nodiscard]] TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::UPC_E; }

  // The twelve-digit UPC-A text of the eight-digit UPC-E text `upce`.
  // REQUIRES: upce.size() == 8.
  [[nodiscard]] static std::string convertUPCEtoUPCA(std::string_view upce);

 protected:
  [[nodiscard]] std::optional<TGuardRange> decodeEndGuard(const Common::TBitArray& row,
                                                          int endStart) override;
  // The modulo-10 check of the expanded UPC-A text.
  [[nodiscard]] bool verifyCheckDigit(std::string_view s) const override;

  // Five modules of white (the standard asks seven or more): a stretch of another symbol that
  // follows one of its three- or four-module spaces reads as this short symbology otherwise.
  [[nodiscard]] int leadingQuietModules() const noexcept override { return 5; }

  [[nodiscard]] std::span<const TUPCEANElement> elementLayout() const noexcept override;

 private:
  std::array<int, 4> FDecodeMiddleCounters{};
};

}  // namespace tavoli::OneD
