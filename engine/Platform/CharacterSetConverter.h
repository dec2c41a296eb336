// Conversion of bytes in a named character set into UTF-8, the engine's text encoding.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tavoli::Platform {

// The name the platform's converter knows `charsetName` by: spellings of the ECI table, of the
// character-set guess and of Java-style CHARACTER_SET hints are mapped ("ISO8859_1" →
// "ISO-8859-1", "SJIS" and "Shift_JIS" → "CP932", "GB2312" → "GBK", "UNICODEBIG" →
// "UTF-16BE"), others are passed on upper-cased in ASCII. Empty when the name can never be
// valid (empty, or holding characters outside the printable ASCII range, or a "/" that
// would select a conversion option such as "//IGNORE").
[[nodiscard]] std::string platformCharsetName(std::string_view charsetName);

// A converter from one character set to UTF-8. Shift JIS is read as Microsoft's code page 932,
// the form Japanese symbols are written in: 0x5C and 0x7E stay "\" and "~" (URLs survive)
// and the NEC symbols (①…) are known. GB 2312 is read as its superset GBK.
//
// Owns a handle of the platform's converter; move-only. Not thread-safe: one converter
// belongs to one thread at a time (separate converters may run on separate threads).
class TCharacterSetConverter final {
 public:
  // Never throws for an unknown name; isSupported() then answers false.
  explicit TCharacterSetConverter(std::string_view charsetName);
  ~TCharacterSetConverter();

  TCharacterSetConverter(TCharacterSetConverter&& other) noexcept;
  TCharacterSetConverter& operator=(TCharacterSetConverter&& other) noexcept;
  TCharacterSetConverter(const TCharacterSetConverter&) = delete;
  TCharacterSetConverter& operator=(const TCharacterSetConverter&) = delete;

  // True iff the character set is known to the platform.
  [[nodiscard]] bool isSupported() const noexcept;

  // `bytes` as UTF-8 text; std::nullopt when the character set is not supported or the bytes
  // are not text in it (a byte sequence it does not define, or one cut off at the end). Each
  // call starts afresh, whatever happened in the last one.
  [[nodiscard]] std::optional<std::string> toUtf8(std::span<const std::uint8_t> bytes);

  // Why the last construction or conversion failed, in English; empty after a success.
  [[nodiscard]] const std::string& errorMessage() const noexcept { return FErrorMessage; }

 private:
  std::string FName;
  void* FHandle;  // the platform's iconv_t, which glibc defines as void*
  std::string FErrorMessage;
};

// One conversion through a converter opened for it; std::nullopt for an unknown character set
// or bytes that are not text in it.
[[nodiscard]] std::optional<std::string> convertToUtf8(std::span<const std::uint8_t> bytes,
                                                       std::string_view charsetName);

}  // namespace tavoli::Platform
