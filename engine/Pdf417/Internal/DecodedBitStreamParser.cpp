/*
 * Turns the codewords of a PDF417 symbol into text, raw bytes, byte segments and optional macro
 * data. TParser walks the codewords once: those from 900 up select a mode or announce a special
 * block, and runs of lower ones go to the reader of the current mode. The readers push bytes into
 * TTextBuilder, which converts them to UTF-8 when the character set changes and once more at the
 * end. Therefore run() must be followed by finish() before the text is taken. A failure at any of
 * these steps makes decodeCodewords return nullptr.
 */
#include "engine/Pdf417/Internal/DecodedBitStreamParser.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/ByteSegments.h"
#include "engine/CharacterSetECI.h"
#include "engine/DecodeHintType.h"
#include "engine/Pdf417/Internal/MacroData.h"
#include "engine/Platform/CharacterSetConverter.h"

namespace tavoli::Pdf417::Internal {

namespace {

// The lowest of the function codewords, so it also serves as the bound below which a codeword is
// data.
constexpr int kTextLatch = 900;
constexpr int kByteLatch = 901;
constexpr int kNumericLatch = 902;
constexpr int kByteShift = 913;
constexpr int kReaderInit = 921;
constexpr int kMacroTerminator = 922;
constexpr int kMacroOptionalField = 923;
constexpr int kByteLatchSix = 924;
constexpr int kEciUser = 925;
constexpr int kEciGeneral = 926;
constexpr int kEciCharset = 927;
constexpr int kMacroBegin = 928;

// Indexed by sub-mode value: 25 characters here and 29 in kPunctuation, matching the v < 25 and v
// < 29 tests in textValue. The order is part of the encoding.
constexpr std::string_view kMixed = "0123456789&\r\t,:#-.$/+%*=^";
constexpr std::string_view kPunctuation = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

enum class TSubMode : std::uint8_t { Alpha, Lower, Mixed, Punctuation };

// Bytes gathered in one character set until an ECI changes it.
class TTextBuilder {
 public:
  explicit TTextBuilder(std::string charset) : FCharset(std::move(charset)) {}

  void push(std::uint8_t byte) { FPending.push_back(byte); }

  // Bytes already gathered belong to the old character set, so they are converted before the name
  // is replaced.
  [[nodiscard]] bool setCharset(std::string charset) {
    if (!flush()) {
      return false;
    }
    FCharset = std::move(charset);
    return true;
  }

  // Converting the gathered bytes in one go keeps a multi-byte character whole even when its bytes
  // came from different runs. On failure neither FText nor FRawBytes changes.
  [[nodiscard]] bool flush() {
    if (FPending.empty()) {
      return true;
    }
    std::optional<std::string> converted = Platform::convertToUtf8(FPending, FCharset);
    if (!converted) {
      return false;
    }
    FText += *converted;
    FRawBytes.insert(FRawBytes.end(), FPending.begin(), FPending.end());
    FPending.clear();
    return true;
  }

  std::string FText;
  std::vector<std::uint8_t> FRawBytes;

 private:
  std::string FCharset;
  std::vector<std::uint8_t> FPending;
};

// Holds a view of the codewords, so the caller's array must outlive the parser. FPosition is
// shared by all the block readers, and each leaves it behind what it consumed.
class TParser {
 public:
  TParser(std::span<const int> codewords, std::string charset)
      : FOut(std::move(charset)), FCodewords(codewords) {}

  [[nodiscard]] bool run() {
    // An alias, so the readers called below advance this loop too.
    std::size_t& i = FPosition;
    // Codeword 0 is the symbol length descriptor and carries no text.
    i = 1;
    int mode = kTextLatch;
    while (i < FCodewords.size()) {
      const int c = FCodewords[i];
      if (c < kTextLatch) {
        // Reached for data at the start, after a text latch, or after a byte shift or ECI, which
        // leave the mode as it was.
        if (!readRun(mode)) {
          return false;
        }
        continue;
      }
      ++i;
      switch (c) {
        case kTextLatch:
          // A text latch restarts in Alpha, whatever sub-mode was in force before.
          FSubMode = TSubMode::Alpha;
          mode = c;
          break;
        case kByteLatch:
        case kByteLatchSix:
        case kNumericLatch:
          mode = c;
          if (!readRun(mode)) {
            return false;
          }
          break;
        case kByteShift:
          // The shift covers exactly one codeword, which must fit a byte: 913, 233 pushes 0xE9 and
          // the earlier mode goes on.
          if (i >= FCodewords.size() || FCodewords[i] > 255) {
            return false;
          }
          FOut.push(static_cast<std::uint8_t>(FCodewords[i++]));
          break;
        case kEciCharset:
        case kEciGeneral:
        case kEciUser:
          if (!readEci(c)) {
            return false;
          }
          break;
        case kReaderInit:
          break;
        case kMacroBegin:
          // The macro block runs to the end of the codewords, so nothing is left for this loop.
          return readMacro();
        default:
          return false;
      }
    }
    return true;
  }

  // Converts the bytes gathered since the last change of character set; until then they are absent
  // from FText.
  [[nodiscard]] bool finish() { return FOut.flush(); }

  TTextBuilder FOut;
  std::unique_ptr<TMacroData> FMacro;
  std::vector<std::vector<std::uint8_t>> FByteSegments;

 private:
  // Codewords below 900 from FPosition on, in `mode`.
  [[nodiscard]] bool readRun(int mode) {
    const std::size_t end = runEnd(FPosition);
    const std::span<const int> run = FCodewords.subspan(FPosition, end - FPosition);
    FPosition = end;
    switch (mode) {
      case kByteLatch:
      case kByteLatchSix:
        return readBytes(run, mode);
      case kNumericLatch: {
        std::string digits;
        if (!readNumeric(run, digits)) {
          return false;
        }
        for (const char d : digits) {
          FOut.push(static_cast<std::uint8_t>(d));
        }
        return true;
      }
      default:
        readText(run);
        // A shift left pending where the run ends only filled its last codeword.
        FShifted.reset();
        return true;
    }
  }

  [[nodiscard]] std::size_t runEnd(std::size_t from) const {
    while (from < FCodewords.size() && FCodewords[from] < kTextLatch) {
      ++from;
    }
    return from;
  }

  void emitText(char c) { FOut.push(static_cast<std::uint8_t>(c)); }

  // A codeword below 900 packs two values of 0 to 29: 63 is 2 and 3, which is "CD" in Alpha.
  void readText(std::span<const int> run) {
    for (const int c : run) {
      textValue(c / 30);
      textValue(c % 30);
    }
  }

  // One sub-mode value; a shift applies to the next value only.
  void textValue(int v) {
    // A shift overrides the sub-mode without changing it. From Alpha, the values 27, 0, 27, 1, 2
    // give "aBc": the first 27 latches Lower, the second shifts to Alpha for one letter.
    const TSubMode mode = FShifted.value_or(FSubMode);
    const bool shifted = FShifted.has_value();
    // Cleared before the switch, since the switch may set a shift for the following value.
    FShifted.reset();
    switch (mode) {
      case TSubMode::Alpha:
      case TSubMode::Lower:
        if (v < 26) {
          emitText(static_cast<char>((mode == TSubMode::Alpha ? 'A' : 'a') + v));
        } else if (v == 26) {
          emitText(' ');
        } else if (shifted) {
          // A shift or latch right after a shift: ignored.
        } else if (v == 27) {
          if (mode == TSubMode::Alpha) {
            FSubMode = TSubMode::Lower;
          } else {
            FShifted = TSubMode::Alpha;
          }
        } else if (v == 28) {
          FSubMode = TSubMode::Mixed;
        } else {
          FShifted = TSubMode::Punctuation;
        }
        break;
      case TSubMode::Mixed:
        if (v < 25) {
          emitText(kMixed[static_cast<std::size_t>(v)]);
        } else if (v == 26) {
          emitText(' ');
        } else if (shifted) {
        } else if (v == 25) {
          FSubMode = TSubMode::Punctuation;
        } else if (v == 27) {
          FSubMode = TSubMode::Lower;
        } else if (v == 28) {
          FSubMode = TSubMode::Alpha;
        } else {
          FShifted = TSubMode::Punctuation;
        }
        break;
      case TSubMode::Punctuation:
        // Value 29 leaves a latched Punctuation for Alpha; after a mere shift it is ignored and
        // the latched sub-mode stays.
        if (v < 29) {
          emitText(kPunctuation[static_cast<std::size_t>(v)]);
        } else if (!shifted) {
          FSubMode = TSubMode::Alpha;
        }
        break;
    }
  }

  [[nodiscard]] bool readBytes(std::span<const int> run, int mode) {
    // 924: whole groups of five codewords, six bytes each. 901: the same, but the last one to
    // five codewords are a byte each (the count is not a multiple of six).
    std::size_t singles = run.size() % 5;
    // Ten codewords after 901 are one group and five single bytes, 11 bytes in all; after 924 they
    // are two groups, 12 bytes.
    if (mode == kByteLatch && singles == 0 && !run.empty()) {
      singles = 5;
    }
    const std::size_t grouped = run.size() - singles;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(grouped / 5 * 6 + singles);
    for (std::size_t g = 0; g < grouped; g += 5) {
      std::uint64_t value = 0;
      for (std::size_t k = 0; k < 5; ++k) {
        value = value * 900 + static_cast<std::uint64_t>(run[g + k]);
      }
      // Five base-900 digits reach 900^5 - 1, about 5.9 * 10^14, while six bytes hold less than
      // 2.9 * 10^14, so larger values are refused.
      if (value >> 48 != 0) {
        return false;
      }
      // Most significant byte first: the codewords 0, 0, 0, 1, 2 make 902 and give the bytes 0, 0,
      // 0, 0, 3, 134.
      for (int shift = 40; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
      }
    }
    for (std::size_t k = grouped; k < run.size(); ++k) {
      if (run[k] > 255) {
        return false;
      }
      bytes.push_back(static_cast<std::uint8_t>(run[k]));
    }
    for (const std::uint8_t b : bytes) {
      FOut.push(b);
    }
    FByteSegments.push_back(std::move(bytes));
    return true;
  }

  // Groups of up to 15 codewords, each a base-900 number whose decimal form is 1 followed by
  // the digits.
  [[nodiscard]] static bool readNumeric(std::span<const int> run, std::string& digits) {
    // The leading 1 protects zeros at the front: the codewords 1, 105 make 1005 and yield "005".
    // Each group has its own leading 1.
    for (std::size_t g = 0; g < run.size(); g += 15) {
      const std::size_t size = std::min<std::size_t>(15, run.size() - g);
      // Base 10^9 limbs, least significant first.
      std::vector<std::uint64_t> limbs{0};
      for (std::size_t k = 0; k < size; ++k) {
        std::uint64_t carry = static_cast<std::uint64_t>(run[g + k]);
        for (std::uint64_t& limb : limbs) {
          // A limb stays below 10^9 and the carry below 900, so the product fits easily in 64
          // bits.
          const std::uint64_t v = limb * 900 + carry;
          limb = v % 1000000000U;
          carry = v / 1000000000U;
        }
        if (carry != 0) {
          limbs.push_back(carry);
        }
      }
      std::string decimal = std::to_string(limbs.back());
      for (std::size_t k = limbs.size() - 1; k-- > 0;) {
        const std::string part = std::to_string(limbs[k]);
        // Lower limbs need their leading zeros: the limbs 1 and 42 mean 1000000042, not 142.
        decimal += std::string(9 - part.size(), '0') + part;
      }
      if (decimal.size() < 2 || decimal[0] != '1') {
        return false;
      }
      digits += decimal.substr(1);
    }
    return true;
  }

  [[nodiscard]] bool readEci(int designator) {
    const std::size_t needed = designator == kEciGeneral ? 2 : 1;
    // Checked before any value is read, so a designator at the very end fails instead of reading
    // past the codewords.
    if (FPosition + needed > FCodewords.size()) {
      return false;
    }
    for (std::size_t k = 0; k < needed; ++k) {
      if (FCodewords[FPosition + k] >= kTextLatch) {
        return false;
      }
    }
    const int first = FCodewords[FPosition];
    FPosition += needed;
    if (designator != kEciCharset) {
      // General-purpose and user ECIs name no character set: the bytes stay as they are.
      return true;
    }
    const TCharacterSetECI* eci = TCharacterSetECI::getCharacterSetECIByValue(first);
    if (eci == nullptr) {
      return false;
    }
    // Also fails when the bytes gathered so far do not convert in the previous character set.
    return FOut.setCharset(eci->encodingName());
  }

  [[nodiscard]] bool readMacro() {
    auto macro = std::make_unique<TMacroData>();
    std::size_t& i = FPosition;
    if (i + 2 > FCodewords.size()) {
      return false;
    }
    std::string index;
    // The segment index is two codewords in numeric form: 111, 103 make 100003, which gives
    // "00003" and index 3.
    if (!readNumeric(FCodewords.subspan(i, 2), index)) {
      return false;
    }
    i += 2;
    macro->segmentIndex = std::stoi(index);
    const std::size_t idEnd = runEnd(i);
    for (; i < idEnd; ++i) {
      // Each codeword of the file id becomes three digits, so 5, 120 is "005120" and differs from
      // 51, 20.
      const std::string part = std::to_string(FCodewords[i]);
      macro->fileId += std::string(3 - part.size(), '0') + part;
    }
    while (i < FCodewords.size()) {
      const int c = FCodewords[i++];
      // The terminator does not end the loop, so optional fields are accepted after it as well as
      // before.
      if (c == kMacroTerminator) {
        macro->lastSegment = true;
        continue;
      }
      if (c != kMacroOptionalField || i >= FCodewords.size()) {
        return false;
      }
      const int field = FCodewords[i++];
      const std::size_t end = runEnd(i);
      const std::span<const int> run = FCodewords.subspan(i, end - i);
      // Moved past the field before it is parsed, so the next turn starts at a function codeword
      // or the end.
      i = end;
      if (!readField(*macro, field, run)) {
        return false;
      }
    }
    FMacro = std::move(macro);
    return true;
  }

  [[nodiscard]] static bool readField(TMacroData& macro, int field, std::span<const int> run) {
    if (field == 0 || field == 3 || field == 4) {
      // A separate parser starts in Alpha and keeps the field out of the symbol's own text.
      // Calling readText directly, not run(), means that the field's first codeword is read too.
      TParser text(run, "ISO-8859-1");
      text.readText(run);
      if (!text.finish()) {
        return false;
      }
      (field == 0   ? macro.fileName
       : field == 3 ? macro.sender
                    : macro.addressee) = std::move(text.FOut.FText);
      return true;
    }
    std::string digits;
    // At most 18 digits are let through, which std::int64_t can hold, so std::stoll cannot
    // overflow.
    if (field < 1 || field > 6 || !readNumeric(run, digits) || digits.empty() ||
        digits.size() > 18) {
      return false;
    }
    const std::int64_t value = std::stoll(digits);
    switch (field) {
      case 1:
        // Capped before the cast so that a long number cannot overflow int; the checksum below is
        // capped likewise.
        macro.segmentCount = static_cast<int>(std::min<std::int64_t>(value, 99999));
        break;
      case 2:
        macro.timeStamp = value;
        break;
      case 5:
        macro.fileSize = value;
        break;
      default:
        macro.checksum = static_cast<int>(std::min<std::int64_t>(value, 65535));
        break;
    }
    return true;
  }

  std::span<const int> FCodewords;
  std::size_t FPosition = 0;
  TSubMode FSubMode = TSubMode::Alpha;
  std::optional<TSubMode> FShifted;
};

}  // namespace

std::unique_ptr<TDecoderResult> decodeCodewords(std::span<const int> codewords,
                                                const std::string& ecLevel,
                                                const TDecodeHints* hints) {
  if (codewords.empty()) {
    return nullptr;
  }
  std::string charset = "ISO-8859-1";
  if (hints != nullptr) {
    if (const std::string* named = hints->valueIf<std::string>(TDecodeHintType::CHARACTER_SET)) {
      // A hinted name the platform does not know is ignored, and ISO-8859-1 stays in force.
      if (!Platform::platformCharsetName(*named).empty()) {
        charset = *named;
      }
    }
  }
  TParser parser(codewords, charset);
  if (!parser.run() || !parser.finish()) {
    return nullptr;
  }
  // A symbol that yields no bytes is refused, even if it holds a macro block.
  if (parser.FOut.FText.empty() && parser.FOut.FRawBytes.empty()) {
    return nullptr;
  }
  std::shared_ptr<const TByteSegments> segments;
  if (!parser.FByteSegments.empty()) {
    auto list = std::make_shared<TByteSegments>();
    for (auto& segment : parser.FByteSegments) {
      list->Add(std::move(segment));
    }
    segments = std::move(list);
  }
  std::vector<std::uint8_t> raw = std::move(parser.FOut.FRawBytes);
  if (raw.empty()) {
    raw.push_back(0);
  }
  auto result = std::make_unique<TDecoderResult>(std::move(raw), std::move(parser.FOut.FText),
                                                 std::move(segments), ecLevel);
  result->setSymbologyIdentifier("]L2");
  if (parser.FMacro) {
    // Ownership of the macro data passes to the result; a symbol without a macro block leaves this
    // unset.
    result->setOther(std::move(parser.FMacro));
  }
  return result;
}

}  // namespace tavoli::Pdf417::Internal
