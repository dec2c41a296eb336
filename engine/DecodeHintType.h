// The keys of the hint dictionary through which callers pass options down to the readers.
#pragma once

#include <cstdint>

namespace tavoli {

enum class TDecodeHintType : std::uint8_t {
  OTHER,
  PURE_BARCODE,
  POSSIBLE_FORMATS,
  TRY_HARDER,
  CHARACTER_SET,
  ALLOWED_LENGTHS,
  ASSUME_CODE_39_CHECK_DIGIT,
  NEED_RESULT_POINT_CALLBACK,
  ASSUME_MSI_CHECK_DIGIT,
  USE_CODE_39_EXTENDED_MODE,
  RELAXED_CODE_39_EXTENDED_MODE,
  TRY_HARDER_WITHOUT_ROTATION,
  ASSUME_GS1,
  RETURN_CODABAR_START_END,
  ALLOWED_EAN_EXTENSIONS,
  ENABLE_INVERSION,
  // Codabar: the last data character is a modulo-16 check (verified and left out of the text).
  ASSUME_CODABAR_CHECK_DIGIT,
  // Codabar: the start and stop characters are left out of the text (it holds them otherwise).
  STRIP_CODABAR_START_END,
};

}  // namespace tavoli
