// GS1 element strings of DataBar symbols, in Tavoli's GS1 text form (application identifiers
// without parentheses).
#pragma once

#include <cstdint>
#include <string>

namespace tavoli::OneD::DataBar {

// "01" and the GTIN-14 of the thirteen digits of `value` (with leading zeros), ending in its
// check digit. REQUIRES: value < 10^13.
[[nodiscard]] std::string gtinElementString(std::uint64_t value);

}  // namespace tavoli::OneD::DataBar
