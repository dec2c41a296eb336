// Turns the corrected data codewords of a QR symbol into text (ISO/IEC 18004 §7.4).
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "engine/DecodeHints.h"
#include "engine/DecoderResult.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/QrCode/Internal/Version.h"

namespace tavoli::QrCode::Internal {

// Stateless; every call keeps its decoding state in locals.
class TDecodedBitStreamParser final {
 public:
  TDecodedBitStreamParser() = delete;

  // Reads segments until the terminator or fewer than 4 bits remain. The result carries
  // `bytes` as its raw bytes, the UTF-8 text exactly as encoded (control characters included),
  // the byte-mode segments (nullptr when there were none), the level's name (empty for a null
  // `ecLevel`) and the structured-append sequence and parity (−1 without a header). Its
  // symbology identifier is set where the data declare more than plain text: "]Q3" for FNC1
  // first-position mode (GS1), "]Q5" for second position (whose application indicator opens
  // the text), one more with an ECI. Returns
  // nullptr for malformed data: an undefined mode, a segment cut short, an ECI without a
  // character set, out-of-range numeric or alphanumeric values, or bytes that their character
  // set (an ECI's or the guess) does not define. `hints` (may be nullptr) only steer the guess
  // of a byte segment's character set: bytes that do not fit the set they name are read in the
  // set they look like, and the result's CharacterSetFallback() names it.
  [[nodiscard]] static std::unique_ptr<TDecoderResult> decode(std::span<const std::uint8_t> bytes,
                                                              const TVersion& version,
                                                              const TErrorCorrectionLevel* ecLevel,
                                                              const TDecodeHints* hints);
};

}  // namespace tavoli::QrCode::Internal
