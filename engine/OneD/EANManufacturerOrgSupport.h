// The country (or region) that a GS1 prefix of an EAN-13 or UPC-A number was issued to.
#pragma once

#include <string>
#include <string_view>

namespace tavoli::OneD {

// Looks GS1 prefixes up in a fixed table. Stateless; any number of threads may share one.
class TEANManufacturerOrgSupport final {
 public:
  // The country code of the first three digits of `productCode` ("US/CA" for 001), or the empty
  // text when the prefix is not in the table or the text does not start with three digits.
  [[nodiscard]] std::string lookupCountryIdentifier(std::string_view productCode) const;
};

}  // namespace tavoli::OneD
