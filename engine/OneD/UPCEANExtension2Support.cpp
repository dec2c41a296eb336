/*
 * Reads a two-digit add-on by giving the shared add-on routine of TUPCEANReader a parity test, and
 * on success attaches the digits to the result as its issue number.
 */
#include "engine/OneD/UPCEANExtension2Support.h"

#include "engine/OneD/UPCEANReader.h"

namespace tavoli::OneD {

std::unique_ptr<TReadResult> TUPCEANExtension2Support::decodeRow(
    int rowNumber, const Common::TBitArray& row, std::array<int, 2> extensionStartRange) {
  // The parity of the two digits spells the value modulo 4.
  auto result =
      TUPCEANReader::readAddOn(rowNumber, row, extensionStartRange, 2, FDecodeMiddleCounters,
                               FDecodeRowStringBuffer, [](std::string_view digits, int parity) {
                                 // "53" gives 53 % 4 = 1, so these digits stand only with parity
                                 // 1.
                                 return ((digits[0] - '0') * 10 + (digits[1] - '0')) % 4 == parity;
                               });
  if (result) {
    result->putMetadata(TResultMetadataType::ISSUE_NUMBER,
                        TResultMetaData::CreateStringMetadata(FDecodeRowStringBuffer));
  }
  return result;
}

}  // namespace tavoli::OneD
