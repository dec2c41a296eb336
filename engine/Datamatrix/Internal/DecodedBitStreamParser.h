// Turns the corrected data codewords of an ECC 200 Data Matrix symbol into text, following
// the encodation schemes of ISO/IEC 16022 (ASCII, C40, Text, ANSI X12, EDIFACT, Base 256).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/DecoderResult.h"

namespace tavoli::Datamatrix::Internal {

// Stateless; every call keeps its decoding state in locals.
class TDecodedBitStreamParser final {
 public:
  TDecodedBitStreamParser() = delete;

  // Reads until the pad codeword or the end of the data. The result carries `bytes` as its raw
  // bytes, the UTF-8 text (characters above 127 from upper shift and Base 256 read as
  // ISO-8859-1; Macro 05/06 headers and trailers included; an FNC1 as the first data codeword
  // gives no character and the identifier "]d2", any other FNC1 a GS, 0x1D; a structured-append
  // header is skipped), the Base 256 segments (nullptr when there were none) and an empty level.
  // Returns nullptr for malformed data: codeword 0 or an undefined codeword, 254 in ASCII with data
  // after it, an ECI codeword, a C40, Text or X12 value outside its set, Base 256 data shorter than
  // announced, and for empty `bytes`. Never throws: the ISO-8859-1 conversion is done here and
  // cannot fail.
  [[nodiscard]] static std::unique_ptr<TDecoderResult> decode(std::span<const std::uint8_t> bytes);
};

}  // namespace tavoli::Datamatrix::Internal
