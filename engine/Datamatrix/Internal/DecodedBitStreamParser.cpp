#include "engine/Datamatrix/Internal/DecodedBitStreamParser.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/BitSource.h"
#include "engine/ByteSegments.h"

namespace tavoli::Datamatrix::Internal {
namespace {

enum class TMode : std::uint8_t {
  PAD_ENCODE,
  ASCII_ENCODE,
  C40_ENCODE,
  TEXT_ENCODE,
  ANSIX12_ENCODE,
  EDIFACT_ENCODE,
  BASE256_ENCODE,
};

// ISO/IEC 16022 §5.2.5 and Annex C: values 0–2 of the basic sets select the shift sets and are
// never looked up.
constexpr std::string_view kC40BasicSet =
    "***"
    " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kTextBasicSet =
    "***"
    " 0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kC40Shift2Set = "!\"#$%&'()*+,-./:;<=>?@[\\]^_";
constexpr std::string_view kTextShift3Set = "`ABCDEFGHIJKLMNOPQRSTUVWXYZ{|}~\x7F";

static_assert(kC40BasicSet.size() == 40 && kTextBasicSet.size() == 40);
static_assert(kC40Shift2Set.size() == 27 && kTextShift3Set.size() == 32);

constexpr char32_t kGroupSeparator = 0x1D;

// The text grows as UTF-8; every character here is a code point below 0x800.
void appendCodePoint(std::string& text, char32_t codePoint) {
  if (codePoint < 0x80) {
    text.push_back(static_cast<char>(codePoint));
  } else {
    text.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    text.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

// The decoding state of one call.
struct TState {
  explicit TState(std::span<const std::uint8_t> bytes) : bits(bytes) { result.reserve(100); }

  TBitSource bits;
  std::string result;
  std::string resultTrailer;
  std::vector<std::vector<std::uint8_t>> byteSegments;
  // An FNC1 as the symbol's first data codeword (after a structured-append header, if any):
  // the data are GS1 element strings and the FNC1 itself is no character.
  bool gs1 = false;
  // Where the data begin: after the structured-append header when there is one.
  int firstDataCodeword = 0;
};

[[nodiscard]] std::uint32_t readCodeword(TBitSource& bits) {
  return bits.readBits(8);
}

// ISO/IEC 16022 §5.2.3: the scheme an ASCII latch codeword switches to (129, the pad, ends the
// data), or nothing for any other codeword.
[[nodiscard]] std::optional<TMode> asciiLatch(std::uint32_t codeword) {
  switch (codeword) {
    case 129:
      return TMode::PAD_ENCODE;
    case 230:
      return TMode::C40_ENCODE;
    case 231:
      return TMode::BASE256_ENCODE;
    case 238:
      return TMode::ANSIX12_ENCODE;
    case 239:
      return TMode::TEXT_ENCODE;
    case 240:
      return TMode::EDIFACT_ENCODE;
    default:
      return std::nullopt;
  }
}

// ISO/IEC 16022 §5.2.3: an ASCII codeword above 129 that is neither a latch nor a single
// character, read at byte `position` of the data: a digit pair or a function codeword. False on
// invalid data. One short case per value, which reads best as the standard's table does.
[[nodiscard]] bool applyAsciiCodeword(TState& state, std::uint32_t codeword, int position,
                                      bool& upperShift) {
  TBitSource& bits = state.bits;
  if (codeword >= 130 && codeword <= 229) {
    // A pair of digits 00 … 99.
    const std::uint32_t value = codeword - 130;
    appendCodePoint(state.result, U'0' + value / 10);
    appendCodePoint(state.result, U'0' + value % 10);
    return true;
  }
  switch (codeword) {
    case 232:
      // FNC1: first, it marks GS1 data; anywhere else it separates two fields.
      if (position == state.firstDataCodeword) {
        state.gs1 = true;
      } else {
        appendCodePoint(state.result, kGroupSeparator);
      }
      return true;
    case 233:
      // Structured append: the header's three codewords (place in the sequence, file
      // identification) are no text.
      if (position == 0) {
        if (bits.available() < 24) {
          return false;
        }
        bits.readBits(24);
        state.firstDataCodeword = 4;
      }
      return true;
    case 234:  // reader programming
      return true;
    case 235:
      upperShift = true;
      return true;
    case 236:
    case 237:
      // Macro 05 / 06 (ISO/IEC 15434 headers): the header now, its trailer at the very end.
      state.result += codeword == 236 ? "[)>\x1E"
                                        "05\x1D"
                                      : "[)>\x1E"
                                        "06\x1D";
      state.resultTrailer.insert(0, "\x1E\x04");
      return true;
    case 254:
      // The unlatch is tolerated only as the very last codeword.
      return bits.available() == 0;
    default:
      // 241 (ECI), 242–253 and 255.
      return false;
  }
}

// ISO/IEC 16022 §5.2.3: ASCII encodation, one codeword at a time. Returns false on invalid
// data; otherwise `mode` is the scheme to continue with.
[[nodiscard]] bool appendAsciiRun(TState& state, TMode& mode) {
  mode = TMode::ASCII_ENCODE;
  bool upperShift = false;
  TBitSource& bits = state.bits;
  while (bits.available() >= 8) {
    const int position = bits.ByteOffset();
    const std::uint32_t oneByte = readCodeword(bits);
    if (oneByte == 0) {
      return false;
    }
    if (oneByte <= 128) {
      appendCodePoint(state.result, upperShift ? oneByte + 127 : oneByte - 1);
      return true;
    }
    if (const std::optional<TMode> latch = asciiLatch(oneByte)) {
      mode = *latch;
      return true;
    }
    if (!applyAsciiCodeword(state, oneByte, position, upperShift)) {
      return false;
    }
  }
  return true;
}

// ISO/IEC 16022 §5.2.5.2: three values 0 … 39 packed in two codewords as 1600·a + 40·b + c + 1.
[[nodiscard]] std::array<std::uint32_t, 3> splitTriple(std::uint32_t firstByte,
                                                       std::uint32_t secondByte) {
  const std::uint32_t fullBitValue = (firstByte << 8) + secondByte - 1;
  const std::uint32_t temp = fullBitValue / 1600;
  const std::uint32_t remainder = fullBitValue - temp * 1600;
  return {temp, remainder / 40, remainder % 40};
}

// C40 (textMode false) and Text (true) share everything but their basic and shift-3 sets
// (ISO/IEC 16022 §5.2.5).
[[nodiscard]] bool appendC40OrTextRun(TState& state, bool textMode) {
  const std::string_view basicSet = textMode ? kTextBasicSet : kC40BasicSet;
  TBitSource& bits = state.bits;
  bool upperShift = false;
  std::uint32_t shift = 0;
  const auto append = [&](char32_t codePoint) {
    if (upperShift) {
      codePoint += 128;
      upperShift = false;
    }
    appendCodePoint(state.result, codePoint);
  };
  while (bits.available() > 0) {
    // A single codeword left is ASCII (ISO/IEC 16022 §5.2.5.2 d).
    if (bits.available() <= 8) {
      return true;
    }
    const std::uint32_t firstByte = readCodeword(bits);
    if (firstByte == 254) {
      return true;
    }
    const std::uint32_t secondByte = readCodeword(bits);
    for (const std::uint32_t cValue : splitTriple(firstByte, secondByte)) {
      switch (shift) {
        case 0:
          if (cValue < 3) {
            shift = cValue + 1;
          } else if (cValue < basicSet.size()) {
            append(static_cast<unsigned char>(basicSet[cValue]));
          } else {
            return false;
          }
          break;
        case 1:
          append(cValue);
          shift = 0;
          break;
        case 2:
          if (cValue < kC40Shift2Set.size()) {
            append(static_cast<unsigned char>(kC40Shift2Set[cValue]));
          } else if (cValue == 27) {
            // FNC1: left as it is, and the upper shift waits for a real character.
            appendCodePoint(state.result, kGroupSeparator);
          } else if (cValue == 30) {
            upperShift = true;
          } else {
            return false;
          }
          shift = 0;
          break;
        default:
          if (!textMode) {
            append(cValue + 96);
          } else if (cValue < kTextShift3Set.size()) {
            append(static_cast<unsigned char>(kTextShift3Set[cValue]));
          } else {
            return false;
          }
          shift = 0;
          break;
      }
    }
  }
  return true;
}

// ISO/IEC 16022 §5.2.7: ANSI X12, three values per codeword pair.
[[nodiscard]] bool appendX12Run(TState& state) {
  TBitSource& bits = state.bits;
  while (bits.available() > 0 && bits.available() != 8) {
    const std::uint32_t firstByte = readCodeword(bits);
    if (firstByte == 254) {
      return true;
    }
    if (bits.available() < 8) {
      return false;
    }
    const std::uint32_t secondByte = readCodeword(bits);
    for (const std::uint32_t cValue : splitTriple(firstByte, secondByte)) {
      if (cValue == 0) {
        appendCodePoint(state.result, U'\r');
      } else if (cValue == 1) {
        appendCodePoint(state.result, U'*');
      } else if (cValue == 2) {
        appendCodePoint(state.result, U'>');
      } else if (cValue == 3) {
        appendCodePoint(state.result, U' ');
      } else if (cValue < 14) {
        appendCodePoint(state.result, cValue + 44);
      } else if (cValue < 40) {
        appendCodePoint(state.result, cValue + 51);
      } else {
        return false;
      }
    }
  }
  return true;
}

// ISO/IEC 16022 §5.2.8: EDIFACT, four 6-bit values per three codewords.
[[nodiscard]] bool appendEdifactRun(TState& state) {
  TBitSource& bits = state.bits;
  while (bits.available() > 0) {
    // Two codewords or fewer left are ASCII (§5.2.8.2).
    if (bits.available() <= 16) {
      return true;
    }
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t edifactValue = bits.readBits(6);
      if (edifactValue == 0x1F) {
        // Unlatch: ASCII resumes at the next codeword boundary.
        const int bitsLeft = 8 - bits.BitOffset();
        if (bitsLeft != 8) {
          bits.readBits(bitsLeft);
        }
        return true;
      }
      // Values 0–31 stand for 64–95 ("@" … "_"), 32–63 for themselves.
      appendCodePoint(state.result,
                      (edifactValue & 0x20) == 0 ? edifactValue | 0x40 : edifactValue);
    }
  }
  return true;
}

// ISO/IEC 16022 Annex B.2: the 255-state randomising of Base 256 codewords, undone.
[[nodiscard]] std::uint32_t unrandomize255(std::uint32_t randomizedBase256Codeword,
                                           int base256CodewordPosition) {
  const auto pseudoRandomNumber =
      static_cast<std::uint32_t>(((149 * base256CodewordPosition) % 255) + 1);
  const std::uint32_t tempVariable = randomizedBase256Codeword - pseudoRandomNumber;
  // Unsigned wrap-round: a "negative" difference comes back modulo 256.
  return tempVariable & 0xFF;
}

// ISO/IEC 16022 §5.2.9: a length field of one or two codewords, then that many bytes.
[[nodiscard]] bool appendBase256Run(TState& state) {
  TBitSource& bits = state.bits;
  // Positions count codewords from 1 across the whole symbol.
  int codewordPosition = 1 + bits.ByteOffset();
  if (bits.available() < 8) {
    return false;
  }
  const std::uint32_t d1 = unrandomize255(readCodeword(bits), codewordPosition++);
  int count;
  if (d1 == 0) {
    count = bits.available() / 8;
  } else if (d1 < 250) {
    count = static_cast<int>(d1);
  } else {
    // A second length codeword that is missing means the symbol is cut short.
    if (bits.available() < 8) {
      return false;
    }
    count = 250 * (static_cast<int>(d1) - 249) +
            static_cast<int>(unrandomize255(readCodeword(bits), codewordPosition++));
  }
  std::vector<std::uint8_t> segment;
  segment.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (bits.available() < 8) {
      return false;
    }
    segment.push_back(
        static_cast<std::uint8_t>(unrandomize255(readCodeword(bits), codewordPosition++)));
  }
  // ISO-8859-1 maps each byte onto the code point of the same value.
  for (const std::uint8_t byte : segment) {
    appendCodePoint(state.result, byte);
  }
  state.byteSegments.push_back(std::move(segment));
  return true;
}

}  // namespace

std::unique_ptr<TDecoderResult> TDecodedBitStreamParser::decode(
    std::span<const std::uint8_t> bytes) {
  // A decoder result needs raw bytes or text; no symbol has zero data codewords.
  if (bytes.empty()) {
    return nullptr;
  }
  TState state(bytes);
  TMode mode = TMode::ASCII_ENCODE;
  while (mode != TMode::PAD_ENCODE && state.bits.available() > 0) {
    bool ok = true;
    if (mode == TMode::ASCII_ENCODE) {
      ok = appendAsciiRun(state, mode);
    } else {
      // Every other scheme ends in ASCII, by unlatch or by running out of room.
      switch (mode) {
        case TMode::C40_ENCODE:
          ok = appendC40OrTextRun(state, false);
          break;
        case TMode::TEXT_ENCODE:
          ok = appendC40OrTextRun(state, true);
          break;
        case TMode::ANSIX12_ENCODE:
          ok = appendX12Run(state);
          break;
        case TMode::EDIFACT_ENCODE:
          ok = appendEdifactRun(state);
          break;
        case TMode::BASE256_ENCODE:
          ok = appendBase256Run(state);
          break;
        case TMode::ASCII_ENCODE:
        case TMode::PAD_ENCODE:
          break;
      }
      mode = TMode::ASCII_ENCODE;
    }
    if (!ok) {
      return nullptr;
    }
  }
  if (!state.resultTrailer.empty()) {
    state.result += state.resultTrailer;
  }
  std::shared_ptr<TByteSegments> byteSegments;
  if (!state.byteSegments.empty()) {
    byteSegments = std::make_shared<TByteSegments>();
    for (std::vector<std::uint8_t>& segment : state.byteSegments) {
      byteSegments->Add(std::move(segment));
    }
  }
  auto result = std::make_unique<TDecoderResult>(
      std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::move(state.result),
      std::move(byteSegments), std::string());
  if (state.gs1) {
    result->setSymbologyIdentifier("]d2");
  }
  return result;
}

}  // namespace tavoli::Datamatrix::Internal
