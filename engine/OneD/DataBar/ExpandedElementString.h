// The GS1 element string a DataBar Expanded symbol's data characters carry: a compressed GTIN
// with some fixed fields, then a general-purpose field of digits, letters and FNC1.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace tavoli::OneD::DataBar {

// The element string of the data characters' values (twelve bits each, first character
// first), in Tavoli's GS1 text form: application identifiers without parentheses and a GS
// (0x1D) after each variable-length field but the last. nullopt for bits that spell nothing.
[[nodiscard]] std::optional<std::string> expandedElementString(std::span<const int> values);

}  // namespace tavoli::OneD::DataBar
