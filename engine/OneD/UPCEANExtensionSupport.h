// The two- or five-digit add-on that may follow an EAN/UPC symbol on the same row.
#pragma once

#include <memory>

#include "engine/Common/BitArray.h"
#include "engine/OneD/UPCEANExtension2Support.h"
#include "engine/OneD/UPCEANExtension5Support.h"
#include "engine/ReadResult.h"

namespace tavoli::OneD {

// Finds the add-on's start guard and tries the five-digit kind before the two-digit one. Owns
// one reader of each kind; one instance serves one thread at a time.
class TUPCEANExtensionSupport final {
 public:
  // The add-on that starts at or after `rowOffset` (the pixel after the main symbol's end
  // guard), with format UPC_EAN_EXTENSION, or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, const Common::TBitArray& row,
                                                       int rowOffset);

 private:
  TUPCEANExtension5Support FFiveSupport;
  TUPCEANExtension2Support FTwoSupport;
};

}  // namespace tavoli::OneD
