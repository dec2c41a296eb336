/*
 * Builds a decoder's result by moving the given values into its fields, and refuses one that has
 * neither raw bytes nor text.
 */
#include "engine/DecoderResult.h"

#include <utility>

#include "engine/Exceptions.h"

namespace tavoli {

// Passes -1 for both structured append values and leaves the check to the constructor below.
TDecoderResult::TDecoderResult(std::vector<std::uint8_t> rawBytes, std::string text,
                               std::shared_ptr<const TByteSegments> byteSegments,
                               std::string ecLevel)
    : TDecoderResult(std::move(rawBytes), std::move(text), std::move(byteSegments),
                     std::move(ecLevel), -1, -1) {}

TDecoderResult::TDecoderResult(std::vector<std::uint8_t> rawBytes, std::string text,
                               std::shared_ptr<const TByteSegments> byteSegments,
                               std::string ecLevel, int saSequence, int saParity)
    : FRawBytes(std::move(rawBytes)),
      FText(std::move(text)),
      FByteSegments(std::move(byteSegments)),
      FECLevel(std::move(ecLevel)),
      FStructuredAppendParity(saParity),
      FStructuredAppendSequenceNumber(saSequence) {
  // Tests the fields, as the parameters have been moved from by now. Either one alone is enough.
  if (FRawBytes.empty() && FText.empty()) {
    throw EArgumentException("Text or rawbytes cannot be nil or empty");
  }
}

}  // namespace tavoli
