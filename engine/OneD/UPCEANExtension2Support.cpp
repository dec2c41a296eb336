#include "engine/OneD/UPCEANExtension2Support.h"

#include <vector>

#include "engine/OneD/UPCEANReader.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli::OneD {

int TUPCEANExtension2Support::decodeAddOnDigits(const Common::TBitArray& row,
                                                std::array<int, 2> startRange,
                                                std::string& resultString) {
  std::array<int, 4>& counters = FDecodeMiddleCounters;
  counters.fill(0);
  const int end = row.Size();
  int rowOffset = startRange[1];
  int checkParity = 0;
  for (int x = 0; x < 2 && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!TUPCEANReader::decodeDigit(row, counters, rowOffset, TUPCEANReader::kLAndGPatterns,
                                    bestMatch)) {
      return -1;
    }
    resultString.push_back(static_cast<char>('0' + bestMatch % 10));
    for (const int c : counters) {
      rowOffset += c;
    }
    if (bestMatch >= 10) {
      checkParity |= 1 << (1 - x);
    }
    if (x != 1) {
      // Skip the separator: a space, then a bar.
      rowOffset = row.getNextSet(rowOffset);
      rowOffset = row.getNextUnset(rowOffset);
    }
  }
  if (resultString.size() != 2) {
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
  const float y = static_cast<float>(rowNumber);
  std::vector<IResultPointPtr> points{
      TResultPointHelpers::CreateResultPoint(
          static_cast<float>((extensionStartRange[0] + extensionStartRange[1]) / 2), y),
      TResultPointHelpers::CreateResultPoint(static_cast<float>(end), y)};
  auto result = std::make_unique<TReadResult>(resultString, std::vector<std::uint8_t>{},
                                              std::move(points), TBarcodeFormat::UPC_EAN_EXTENSION);
  if (resultString.size() == 2) {
    result->putMetadata(TResultMetadataType::ISSUE_NUMBER,
                        TResultMetaData::CreateStringMetadata(resultString));
  }
  return result;
}

}  // namespace tavoli::OneD
