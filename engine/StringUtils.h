// Guessing the character set of byte-mode data that carries no ECI.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/Platform/AsciiCase.h"

namespace tavoli {

class TDecodeHints;

// Stateless; the names below are fixed, so every member may be used from any thread.
class TStringUtils final {
 public:
  TStringUtils() = delete;

  // The character set assumed when nothing else fits.
  static constexpr std::string_view kPlatformDefaultEncoding = "ISO-8859-1";
  static constexpr std::string_view kShiftJis = "SJIS";
  static constexpr std::string_view kGb2312 = "GB2312";
  // Whether to lean towards Shift JIS, as on a platform whose default is a Japanese set.
  static constexpr bool kAssumeShiftJis =
      Platform::equalsIgnoringAsciiCase(kPlatformDefaultEncoding, kShiftJis) ||
      Platform::equalsIgnoringAsciiCase(kPlatformDefaultEncoding, "EUC-JP");

  // A character-set name for `bytes`: the CHARACTER_SET hint when `hints` (may be nullptr)
  // holds a non-empty name, otherwise "UTF-8", kShiftJis or "ISO-8859-1" by which of them the
  // bytes can be and which looks likeliest, or kPlatformDefaultEncoding when none can.
  [[nodiscard]] static std::string guessEncoding(std::span<const std::uint8_t> bytes,
                                                 const TDecodeHints* hints);
};

}  // namespace tavoli
