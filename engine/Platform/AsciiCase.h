// Case mapping in ASCII only: names of formats and character sets must not change with the
// user's locale (a Turkish dotless i would otherwise break "iso-8859-1").
#pragma once

#include <string>
#include <string_view>

namespace tavoli::Platform {

[[nodiscard]] constexpr char toAsciiUpper(char c) noexcept {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

[[nodiscard]] inline std::string toAsciiUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    c = toAsciiUpper(c);
  }
  return result;
}

[[nodiscard]] constexpr bool equalsIgnoringAsciiCase(std::string_view a,
                                                     std::string_view b) noexcept {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toAsciiUpper(a[i]) != toAsciiUpper(b[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace tavoli::Platform
