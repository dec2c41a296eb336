/*
 * Finds the add-on's start guard at or after the given offset, then hands that one guard range to
 * the five-digit reader and, if it finds nothing, to the two-digit reader.
 */
#include "engine/OneD/UPCEANExtensionSupport.h"

#include <array>

#include "engine/OneD/UPCEANReader.h"

namespace tavoli::OneD {

namespace {

// Relative widths of bar, space and bar; the search below starts on a dark run.
constexpr std::array<int, 3> kExtensionStartPattern{1, 1, 2};

}  // namespace

std::unique_ptr<TReadResult> TUPCEANExtensionSupport::decodeRow(int rowNumber,
                                                                const Common::TBitArray& row,
                                                                int rowOffset) {
  const auto extensionStartRange =
      TUPCEANReader::findGuardPattern(row, rowOffset, false, kExtensionStartPattern);
  if (!extensionStartRange) {
    return nullptr;
  }
  if (auto result = FFiveSupport.decodeRow(rowNumber, row, *extensionStartRange)) {
    return result;
  }
  return FTwoSupport.decodeRow(rowNumber, row, *extensionStartRange);
}

}  // namespace tavoli::OneD
