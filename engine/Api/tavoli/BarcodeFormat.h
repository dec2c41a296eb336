// The symbologies Tavoli can name.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "tavoli/Export.h"

namespace tavoli {

// Distinct powers of two, so that a set of formats fits in one integer.
enum class BarcodeFormat : std::uint32_t {
  NONE = 0,  // no particular format
  CODABAR = 2,
  CODE_39 = 4,
  CODE_93 = 8,
  CODE_128 = 16,
  DATA_MATRIX = 32,
  EAN_8 = 64,
  EAN_13 = 128,
  ITF = 256,
  PDF_417 = 1024,
  QR_CODE = 2048,
  DATABAR = 4096,
  DATABAR_EXPANDED = 8192,
  UPC_A = 16384,
  UPC_E = 32768,
  UPC_EAN_EXTENSION = 65536,
  DATABAR_LIMITED = 131072,
};

// The member's name ("QR_CODE"); "NONE" for 0 and for values that name no member.
[[nodiscard]] TAVOLI_EXPORT std::string_view barcodeFormatName(BarcodeFormat format) noexcept;

// The member whose name matches `name` ignoring ASCII case; nullopt for anything else,
// including "NONE".
[[nodiscard]] TAVOLI_EXPORT std::optional<BarcodeFormat> barcodeFormatFromName(
    std::string_view name) noexcept;

}  // namespace tavoli
