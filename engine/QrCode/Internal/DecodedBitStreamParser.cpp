#include "engine/QrCode/Internal/DecodedBitStreamParser.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BitSource.h"
#include "engine/ByteSegments.h"
#include "engine/CharacterSetECI.h"
#include "engine/Exceptions.h"
#include "engine/Platform/CharacterSetConverter.h"
#include "engine/QrCode/Internal/Mode.h"
#include "engine/StringUtils.h"

namespace tavoli::QrCode::Internal {
namespace {

// ISO/IEC 18004 Table 5.
constexpr std::string_view kAlphanumericTable = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ $%*+-./:";

constexpr char kGroupSeparator = '\x1D';

// The decoding state of one call.
struct TParseState {
  std::string text;
  std::vector<TByteSegments::Segment> byteSegments;
  const TCharacterSetECI* currentCharacterSetECI = nullptr;
  bool fc1InEffect = false;
  // What the symbology identifier reports: the FNC1 mode (0 none, 1 first, 2 second position)
  // and whether an ECI was met.
  int fnc1Position = 0;
  bool eciSeen = false;
  // The set byte data were read in where the caller's did not fit them; empty otherwise.
  std::string characterSetFallback;
};

// False for an index outside the 45 characters; such a value cannot come from a valid encoder,
// so the segment is malformed like any other.
bool appendAlphanumericChar(std::string& text, std::uint32_t index) {
  if (index >= kAlphanumericTable.size()) {
    return false;
  }
  text += kAlphanumericTable[index];
  return true;
}

void appendDigits(std::string& text, std::uint32_t value, int digits) {
  char buffer[3];
  for (int i = digits - 1; i >= 0; --i) {
    buffer[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  text.append(buffer, static_cast<std::size_t>(digits));
}

// The application indicator of FNC1 second-position mode: two digits 00–99 as their value, or
// one letter as its ASCII code plus 100. False for any other value.
bool appendApplicationIndicator(std::string& text, std::uint32_t value) {
  if (value < 100) {
    appendDigits(text, value, 2);
    return true;
  }
  const auto letter = static_cast<char>(value - 100);
  if ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) {
    text += letter;
    return true;
  }
  return false;
}

bool appendNumericRun(TBitSource& bits, std::string& text, int count) {
  while (count >= 3) {
    if (bits.available() < 10) {
      return false;
    }
    const std::uint32_t threeDigitsBits = bits.readBits(10);
    if (threeDigitsBits >= 1000) {
      return false;
    }
    appendDigits(text, threeDigitsBits, 3);
    count -= 3;
  }
  if (count == 2) {
    if (bits.available() < 7) {
      return false;
    }
    const std::uint32_t twoDigitsBits = bits.readBits(7);
    if (twoDigitsBits >= 100) {
      return false;
    }
    appendDigits(text, twoDigitsBits, 2);
  } else if (count == 1) {
    if (bits.available() < 4) {
      return false;
    }
    const std::uint32_t digitBits = bits.readBits(4);
    if (digitBits >= 10) {
      return false;
    }
    appendDigits(text, digitBits, 1);
  }
  return true;
}

bool appendAlphanumericRun(TBitSource& bits, std::string& text, int count, bool fc1InEffect) {
  const std::size_t start = text.size();
  while (count > 1) {
    if (bits.available() < 11) {
      return false;
    }
    const std::uint32_t nextTwoCharsBits = bits.readBits(11);
    if (!appendAlphanumericChar(text, nextTwoCharsBits / 45) ||
        !appendAlphanumericChar(text, nextTwoCharsBits % 45)) {
      return false;
    }
    count -= 2;
  }
  if (count == 1) {
    if (bits.available() < 6) {
      return false;
    }
    if (!appendAlphanumericChar(text, bits.readBits(6))) {
      return false;
    }
  }
  if (fc1InEffect) {
    // Under FNC1 "%" stands for the GS1 group separator and "%%" for a literal "%"
    // (ISO/IEC 18004 §7.4.8.1).
    std::string converted = text.substr(0, start);
    for (std::size_t i = start; i < text.size(); ++i) {
      if (text[i] == '%') {
        if (i + 1 < text.size() && text[i + 1] == '%') {
          converted += '%';
          ++i;
        } else {
          converted += kGroupSeparator;
        }
      } else {
        converted += text[i];
      }
    }
    text = std::move(converted);
  }
  return true;
}

bool appendConverted(std::string& text, std::span<const std::uint8_t> bytes,
                     std::string_view charsetName) {
  std::optional<std::string> converted = Platform::convertToUtf8(bytes, charsetName);
  if (!converted) {
    return false;
  }
  text += *converted;
  return true;
}

bool appendByteRun(TBitSource& bits, TParseState& state, int count, const TDecodeHints* hints) {
  if (8 * static_cast<long long>(count) > bits.available()) {
    return false;
  }
  TByteSegments::Segment readBytes(static_cast<std::size_t>(count));
  for (std::uint8_t& byte : readBytes) {
    byte = static_cast<std::uint8_t>(bits.readBits(8));
  }
  const std::string encoding = state.currentCharacterSetECI != nullptr
                                   ? state.currentCharacterSetECI->encodingName()
                                   : TStringUtils::guessEncoding(readBytes, hints);
  if (!appendConverted(state.text, readBytes, encoding)) {
    // A set the caller named can be wrong for one symbol among many: the bytes are read in the
    // set they look like, and the result says so, rather than the symbol being lost.
    const bool namedByCaller =
        state.currentCharacterSetECI == nullptr && hints != nullptr &&
        hints->valueIf<std::string>(TDecodeHintType::CHARACTER_SET) != nullptr;
    if (!namedByCaller) {
      return false;
    }
    std::string guessed = TStringUtils::guessEncoding(readBytes, nullptr);
    if (!appendConverted(state.text, readBytes, guessed)) {
      // Latin-1 defines every byte.
      guessed = TStringUtils::kPlatformDefaultEncoding;
      if (!appendConverted(state.text, readBytes, guessed)) {
        return false;
      }
    }
    state.characterSetFallback = std::move(guessed);
  }
  state.byteSegments.push_back(std::move(readBytes));
  return true;
}

// Kanji (ISO/IEC 18004 §7.4.6) and GB 2312 Hanzi (GB/T 18284) pack each double-byte character
// into 13 bits the same way, with their own divisor and offsets.
bool appendDoubleByteRun(TBitSource& bits, std::string& text, int count, std::uint32_t divisor,
                         std::uint32_t limit, std::uint32_t lowOffset, std::uint32_t highOffset,
                         std::string_view charsetName) {
  if (13 * static_cast<long long>(count) > bits.available()) {
    return false;
  }
  std::vector<std::uint8_t> buffer(2 * static_cast<std::size_t>(count));
  for (std::size_t offset = 0; offset < buffer.size(); offset += 2) {
    const std::uint32_t twoBytes = bits.readBits(13);
    std::uint32_t assembled = ((twoBytes / divisor) << 8) | (twoBytes % divisor);
    assembled += assembled < limit ? lowOffset : highOffset;
    buffer[offset] = static_cast<std::uint8_t>((assembled >> 8) & 0xFF);
    buffer[offset + 1] = static_cast<std::uint8_t>(assembled & 0xFF);
  }
  return appendConverted(text, buffer, charsetName);
}

bool appendKanjiRun(TBitSource& bits, std::string& text, int count) {
  return appendDoubleByteRun(bits, text, count, 0xC0, 0x1F00, 0x8140, 0xC140,
                             TStringUtils::kShiftJis);
}

bool appendHanziRun(TBitSource& bits, std::string& text, int count) {
  return appendDoubleByteRun(bits, text, count, 0x60, 0x0A00, 0xA1A1, 0xA6A1,
                             TStringUtils::kGb2312);
}

// ISO/IEC 18004 §7.4.2.2: one, two or three bytes by the leading bits of the first.
int readEciDesignator(TBitSource& bits) {
  const std::uint32_t firstByte = bits.readBits(8);
  if ((firstByte & 0x80) == 0) {
    return static_cast<int>(firstByte & 0x7F);
  }
  if ((firstByte & 0xC0) == 0x80) {
    const std::uint32_t secondByte = bits.readBits(8);
    return static_cast<int>(((firstByte & 0x3F) << 8) | secondByte);
  }
  if ((firstByte & 0xE0) == 0xC0) {
    const std::uint32_t secondThirdBytes = bits.readBits(16);
    return static_cast<int>(((firstByte & 0x1F) << 16) | secondThirdBytes);
  }
  throw EArgumentException("Bad ECI bits starting with byte " + std::to_string(firstByte));
}

// False when the data are malformed. Throws EArgumentException when a read runs out of bits
// or an indicator is invalid; the caller treats that the same way.
bool parseSegments(TBitSource& bits, const TVersion& version, const TDecodeHints* hints,
                   TParseState& state, int& saSequence, int& saParity) {
  for (;;) {
    const TMode* mode = &TMode::TERMINATOR();
    if (bits.available() >= 4) {
      mode = &TMode::forBits(static_cast<int>(bits.readBits(4)));
    }
    if (mode == &TMode::TERMINATOR()) {
      return true;
    }
    if (mode == &TMode::FNC1_FIRST_POSITION()) {
      state.fc1InEffect = true;
      state.fnc1Position = 1;
    } else if (mode == &TMode::FNC1_SECOND_POSITION()) {
      // The indicator that follows names the application; dropping it would shift every bit
      // after it.
      state.fc1InEffect = true;
      state.fnc1Position = 2;
      if (bits.available() < 8 || !appendApplicationIndicator(state.text, bits.readBits(8))) {
        return false;
      }
    } else if (mode == &TMode::STRUCTURED_APPEND()) {
      if (bits.available() < 16) {
        return false;
      }
      saSequence = static_cast<int>(bits.readBits(8));
      saParity = static_cast<int>(bits.readBits(8));
    } else if (mode == &TMode::ECI()) {
      const int value = readEciDesignator(bits);
      state.currentCharacterSetECI = TCharacterSetECI::getCharacterSetECIByValue(value);
      if (state.currentCharacterSetECI == nullptr) {
        return false;
      }
      state.eciSeen = true;
    } else if (mode == &TMode::HANZI()) {
      const std::uint32_t subset = bits.readBits(4);
      const auto countHanzi = static_cast<int>(bits.readBits(mode->getCharacterCountBits(version)));
      // Only the GB 2312 subset is defined; others are skipped past their count.
      if (subset == 1 && !appendHanziRun(bits, state.text, countHanzi)) {
        return false;
      }
    } else {
      const auto count = static_cast<int>(bits.readBits(mode->getCharacterCountBits(version)));
      bool ok = false;
      if (mode == &TMode::NUMERIC()) {
        ok = appendNumericRun(bits, state.text, count);
      } else if (mode == &TMode::ALPHANUMERIC()) {
        ok = appendAlphanumericRun(bits, state.text, count, state.fc1InEffect);
      } else if (mode == &TMode::BYTE()) {
        ok = appendByteRun(bits, state, count, hints);
      } else {
        ok = appendKanjiRun(bits, state.text, count);
      }
      if (!ok) {
        return false;
      }
    }
  }
}

}  // namespace

std::unique_ptr<TDecoderResult> TDecodedBitStreamParser::decode(
    std::span<const std::uint8_t> bytes, const TVersion& version,
    const TErrorCorrectionLevel* ecLevel, const TDecodeHints* hints) {
  // No codewords means no text and no raw bytes: nothing was decoded.
  if (bytes.empty()) {
    return nullptr;
  }
  TBitSource bits(bytes);
  TParseState state;
  state.text.reserve(50);
  int saSequence = -1;
  int saParity = -1;
  try {
    if (!parseSegments(bits, version, hints, state, saSequence, saParity)) {
      return nullptr;
    }
  } catch (const EArgumentException&) {
    // An invalid mode indicator, data ending inside a field, or a bad ECI designator: the
    // symbol's content is malformed, which is "nothing decoded", not an error.
    return nullptr;
  }
  std::shared_ptr<TByteSegments> byteSegments;
  if (!state.byteSegments.empty()) {
    byteSegments = std::make_shared<TByteSegments>();
    for (TByteSegments::Segment& segment : state.byteSegments) {
      byteSegments->Add(std::move(segment));
    }
  }
  auto result = std::make_unique<TDecoderResult>(
      std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::move(state.text),
      std::move(byteSegments), ecLevel != nullptr ? ecLevel->ToString() : std::string(), saSequence,
      saParity);
  // ]Q1 plain, ]Q3 GS1 (FNC1 first), ]Q5 FNC1 second; one more with an ECI.
  const int modifier = 1 + 2 * state.fnc1Position + (state.eciSeen ? 1 : 0);
  if (modifier != 1) {
    result->setSymbologyIdentifier("]Q" + std::to_string(modifier));
  }
  result->setCharacterSetFallback(std::move(state.characterSetFallback));
  return result;
}

}  // namespace tavoli::QrCode::Internal
