// UPC-A, read as an EAN-13 symbol whose leading digit is 0.
#pragma once

#include "engine/OneD/EAN13Reader.h"

namespace tavoli::OneD {

// Runs its own EAN-13 reader and reports results that begin with "0" as twelve-digit UPC-A;
// other EAN-13 results pass through unchanged. One reader serves one thread at a time.
class TUPCAReader final : public TUPCEANReader {
 public:
  // Three guards and twelve digits.
  [[nodiscard]] int minimumBars() const noexcept override { return 30; }

  TUPCAReader() = default;

  using TUPCEANReader::decode;
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image,
                                                    const TDecodeHints* hints) override;
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;
  [[nodiscard]] std::unique_ptr<TReadResult> DoDecodeRow(int rowNumber, Common::TBitArray& row,
                                                         TGuardRange startGuardRange,
                                                         const TDecodeHints* hints) override;
  [[nodiscard]] int DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                                 std::string& resultString) override;

  [[nodiscard]] TBarcodeFormat BarcodeFormat() const override { return TBarcodeFormat::UPC_A; }

 private:
  TEAN13Reader FEAN13Reader;
};

}  // namespace tavoli::OneD
