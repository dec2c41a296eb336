// The format names tavoli-scan accepts: the formats' own names and the spellings people type
// for them ("QR", "qr-code", "EAN13", "I25"), in any case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <tavoli/BarcodeFormat.h>

namespace tavoli::cli {

// The format `name` stands for, ignoring ASCII case, hyphens, underscores and spaces; nullopt
// for a name of no readable format (NONE and the add-on alone among them).
[[nodiscard]] std::optional<BarcodeFormat> formatFromUserName(std::string_view name);

// The formats' own names, comma separated, for a usage message.
[[nodiscard]] std::string readableFormatNames();

}  // namespace tavoli::cli
