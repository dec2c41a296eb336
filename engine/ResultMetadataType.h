// The kinds of optional metadata a reader may attach to a result.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavoli {

enum class TResultMetadataType : std::uint8_t {
  OTHER,
  ORIENTATION,
  BYTE_SEGMENTS,
  ERROR_CORRECTION_LEVEL,
  ISSUE_NUMBER,
  SUGGESTED_PRICE,
  POSSIBLE_COUNTRY,
  UPC_EAN_EXTENSION,
  STRUCTURED_APPEND_SEQUENCE,
  STRUCTURED_APPEND_PARITY,
  PDF417_EXTRA_METADATA,
  AZTEC_EXTRA_METADATA,
  // The identifier a scanner transmits before the data ("]C1", "]Q3", "]d2"), where the symbol
  // itself decides it; absent for a format's plain form.
  SYMBOLOGY_IDENTIFIER,
  // The character set byte data were read in after the one the caller named did not fit them.
  CHARACTER_SET_FALLBACK,
};

// The member's name ("ERROR_CORRECTION_LEVEL"), as tools print it.
[[nodiscard]] std::string_view resultMetadataTypeName(TResultMetadataType type) noexcept;

}  // namespace tavoli
