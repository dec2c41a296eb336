// EAN-8 read from a single row.
#pragma once

#include "engine/OneD/UPCEANReader.h"

namespace tavoli::OneD {

// Four digits in number set A, the middle guard, four digits in number set C. The digit counters
// are a member; one reader serves one thread at a time.
class TEAN8Reader final : public TUPCEANReader {
 public:
  // Three guards and eight digits.
  [[nodiscard]] int minimumBars() const noexcept override { return 22; }

  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  TEAN8Reader() = default;

  [[nodiscard]] int DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                                 std::string& resultString) override;

  [[nodiscard]] TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::EAN_8; }

 protected:
  // Five modules of white (the standard asks seven or more): a stretch of another symbol that
  // follows one of its three- or four-module spaces reads as this short symbology otherwise.
  [[nodiscard]] int leadingQuietModules() const noexcept override { return 5; }

  [[nodiscard]] std::span<const TUPCEANElement> elementLayout() const noexcept override;

 private:
  std::array<int, 4> FDecodeMiddleCounters{};
};

}  // namespace tavoli::OneD
