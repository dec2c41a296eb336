// EAN-13 read from a single row.
#pragma once

#include "engine/OneD/UPCEANReader.h"

namespace tavoli::OneD {

// Six digits in number sets A/B whose parity pattern gives the leading digit, the middle guard,
// then six digits in number set C. The digit counters are a member; one reader serves one thread
// at a time.
class TEAN13Reader final : public TUPCEANReader {
 public:
  // Three guards and twelve digits.
  [[nodiscard]] int minimumBars() const noexcept override { return 30; }

  TEAN13Reader() = default;

  [[nodiscard]] int DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                                 std::string& resultString) override;

  [[nodiscard]] TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::EAN_13; }

 private:
  std::array<int, 4> FDecodeMiddleCounters{};
};

}  // namespace tavoli::OneD
