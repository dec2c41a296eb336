/*
 * Finds the name of a metadata kind by using its number as an index into a constant table.
 */
#include "engine/ResultMetadataType.h"

#include <array>

namespace tavoli {

std::string_view resultMetadataTypeName(TResultMetadataType type) noexcept {
  // The order must match the enumeration, which counts from 0 without gaps: ORIENTATION is 1 and
  // takes the second entry. A new enumerator needs its name at the same position and a larger
  // array size. The views refer to string literals, so a returned name never dangles.
  static constexpr std::array<std::string_view, 14> kNames{"OTHER",
                                                           "ORIENTATION",
                                                           "BYTE_SEGMENTS",
                                                           "ERROR_CORRECTION_LEVEL",
                                                           "ISSUE_NUMBER",
                                                           "SUGGESTED_PRICE",
                                                           "POSSIBLE_COUNTRY",
                                                           "UPC_EAN_EXTENSION",
                                                           "STRUCTURED_APPEND_SEQUENCE",
                                                           "STRUCTURED_APPEND_PARITY",
                                                           "PDF417_EXTRA_METADATA",
                                                           "AZTEC_EXTRA_METADATA",
                                                           "SYMBOLOGY_IDENTIFIER",
                                                           "CHARACTER_SET_FALLBACK"};
  const auto index = static_cast<std::size_t>(type);
  // A number past the table, such as 14, falls back to "OTHER".
  return index < kNames.size() ? kNames[index] : std::string_view("OTHER");
}

}  // namespace tavoli
