#include "engine/OneD/DataBar/ElementString.h"

namespace tavoli::OneD::DataBar {

std::string gtinElementString(std::uint64_t value) {
  std::string digits(13, '0');
  for (std::size_t i = 13; i-- > 0; value /= 10) {
    digits[i] = static_cast<char>('0' + value % 10);
  }
  // Weights 3, 1, 3, ... from the digit next to the check digit.
  int sum = 0;
  for (std::size_t i = 0; i < 13; ++i) {
    sum += (digits[i] - '0') * (i % 2 == 0 ? 3 : 1);
  }
  digits.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
  return "01" + digits;
}

}  // namespace tavoli::OneD::DataBar
