#include "engine/OneD/UPCAReader.h"

namespace tavoli::OneD {

namespace {

// An EAN-13 result with leading 0 is the UPC-A symbol of its last twelve digits. Metadata
// (country looked up on the thirteen digits, add-on) stays.
std::unique_ptr<TReadResult> maybeReturnResult(std::unique_ptr<TReadResult> result) {
  if (result && !result->text().empty() && result->text().front() == '0') {
    result->setText(result->text().substr(1));
    result->setFormat(TBarcodeFormat::UPC_A);
  }
  return result;
}

}  // namespace

std::unique_ptr<TReadResult> TUPCAReader::decode(TBinaryBitmap& image, const TDecodeHints* hints) {
  return maybeReturnResult(FEAN13Reader.decode(image, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                    const TDecodeHints* hints) {
  return maybeReturnResult(FEAN13Reader.decodeRow(rowNumber, row, hints));
}

std::unique_ptr<TReadResult> TUPCAReader::DoDecodeRow(int rowNumber, Common::TBitArray& row,
                                                      TGuardRange startGuardRange,
                                                      const TDecodeHints* hints) {
  return maybeReturnResult(FEAN13Reader.DoDecodeRow(rowNumber, row, startGuardRange, hints));
}

int TUPCAReader::DecodeMiddle(const Common::TBitArray& row, TGuardRange startRange,
                              std::string& resultString) {
  return FEAN13Reader.DecodeMiddle(row, startRange, resultString);
}

}  // namespace tavoli::OneD
