#include "engine/OneD/UPCEANExtension2Support.h"

#include "engine/OneD/UPCEANReader.h"

namespace tavoli::OneD {

int TUPCEANExtension2Support::decodeAddOnDigits(const Common::TBitArray& row,
                                                std::array<int, 2> startRange,
                                                std::string& resultString) {
  int checkParity = 0;
  const int rowOffset = TUPCEANReader::decodeAddOnLAndGDigits(
      row, FDecodeMiddleCounters, startRange[1], 2, resultString, checkParity);
  if (rowOffset < 0) {
    return -1;
  }
  const int value = (resultString[0] - '0') * 10 + (resultString[1] - '0');
  if (value % 4 != checkParity) {
    return -1;
  }
  return rowOffset;
}

std::unique_ptr<TReadResult> TUPCEANExtension2Support::decodeRow(
    int rowNumber, const Common::TBitArray& row, std::array<int, 2> extensionStartRange) {
  FDecodeRowStringBuffer.clear();
  const int end = decodeAddOnDigits(row, extensionStartRange, FDecodeRowStringBuffer);
  if (end < 0) {
    return nullptr;
  }
  const std::string& resultString = FDecodeRowStringBuffer;
  auto result = TUPCEANReader::addOnResult(resultString, rowNumber, extensionStartRange, end);
  result->putMetadata(TResultMetadataType::ISSUE_NUMBER,
                      TResultMetaData::CreateStringMetadata(resultString));
  return result;
}

}  // namespace tavoli::OneD
