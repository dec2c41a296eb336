#include "engine/Platform/CharacterSetConverter.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include <iconv.h>

#include "engine/Platform/AsciiCase.h"

namespace tavoli::Platform {

namespace {

// The handle is kept as void* in the header so that it need not include <iconv.h>.
static_assert(std::is_same_v<iconv_t, void*>);

void* const kNoHandle = nullptr;
const auto kIconvFailed = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));
constexpr auto kIconvError = static_cast<std::size_t>(-1);

struct TAlias {
  std::string_view name;  // upper case
  std::string_view platformName;
};

// Names that glibc spells differently or reads in a form that breaks real symbols:
// - its SJIS is JIS X 0201 Roman in the low half, turning "\" into "¥" and "~" into "‾", and
//   lacks the NEC and IBM extensions (①, Ⅰ…) that Japanese text uses; code page 932 has both.
// - GB 2312 text in the wild holds GBK characters, and GBK decodes all of GB 2312 unchanged.
// - its UNICODEBIG is UCS-2 and rejects the surrogate pairs that ECI 25 text may hold.
// - Java's underscore spellings, which the ECI table and CHARACTER_SET hints use.
constexpr TAlias kAliases[] = {
    {"SJIS", "CP932"},    {"SHIFT_JIS", "CP932"},     {"SHIFT-JIS", "CP932"},
    {"GB2312", "GBK"},    {"UNICODEBIG", "UTF-16BE"}, {"EUC_KR", "EUC-KR"},
    {"EUC_CN", "EUC-CN"}, {"EUC_JP", "EUC-JP"},
};

constexpr std::string_view kJavaIsoPrefix = "ISO8859_";

}  // namespace

std::string platformCharsetName(std::string_view charsetName) {
  if (charsetName.empty()) {
    return {};
  }
  for (const char c : charsetName) {
    if (c <= ' ' || c > '~' || c == '/') {
      return {};
    }
  }
  std::string name = toAsciiUpper(charsetName);
  for (const TAlias& alias : kAliases) {
    if (name == alias.name) {
      return std::string(alias.platformName);
    }
  }
  if (name.starts_with(kJavaIsoPrefix)) {
    return "ISO-8859-" + name.substr(kJavaIsoPrefix.size());
  }
  return name;
}

TCharacterSetConverter::TCharacterSetConverter(std::string_view charsetName)
    : FName(charsetName), FHandle(kNoHandle) {
  const std::string platformName = platformCharsetName(charsetName);
  if (!platformName.empty()) {
    const iconv_t handle = iconv_open("UTF-8", platformName.c_str());
    if (handle != kIconvFailed) {
      FHandle = handle;
    }
  }
  if (FHandle == kNoHandle) {
    FErrorMessage = "Unsupported character set: " + FName;
  }
}

TCharacterSetConverter::~TCharacterSetConverter() {
  if (FHandle != kNoHandle) {
    iconv_close(FHandle);
  }
}

TCharacterSetConverter::TCharacterSetConverter(TCharacterSetConverter&& other) noexcept
    : FName(std::move(other.FName)),
      FHandle(std::exchange(other.FHandle, kNoHandle)),
      FErrorMessage(std::move(other.FErrorMessage)) {}

TCharacterSetConverter& TCharacterSetConverter::operator=(TCharacterSetConverter&& other) noexcept {
  if (this != &other) {
    if (FHandle != kNoHandle) {
      iconv_close(FHandle);
    }
    FName = std::move(other.FName);
    FHandle = std::exchange(other.FHandle, kNoHandle);
    FErrorMessage = std::move(other.FErrorMessage);
  }
  return *this;
}

bool TCharacterSetConverter::isSupported() const noexcept {
  return FHandle != kNoHandle;
}

std::optional<std::string> TCharacterSetConverter::toUtf8(std::span<const std::uint8_t> bytes) {
  if (FHandle == kNoHandle) {
    FErrorMessage = "Unsupported character set: " + FName;
    return std::nullopt;
  }
  // Back to the initial shift state, whatever a failed call left behind.
  iconv(FHandle, nullptr, nullptr, nullptr, nullptr);

  // Two bytes out per byte in covers the single-byte sets' Latin letters; the buffer grows
  // when a set needs more (CP437's box drawing takes three).
  std::string text(2 * bytes.size() + 16, '\0');
  std::size_t written = 0;
  // iconv never writes through its input pointer; the parameter is merely not const.
  char* input = reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data()));
  std::size_t inputLeft = bytes.size();
  const auto convertSome = [&](bool flush) {
    char* output = text.data() + written;
    std::size_t outputLeft = text.size() - written;
    const std::size_t result = flush ? iconv(FHandle, nullptr, nullptr, &output, &outputLeft)
                                     : iconv(FHandle, &input, &inputLeft, &output, &outputLeft);
    const int error = result == kIconvError ? errno : 0;
    written = static_cast<std::size_t>(output - text.data());
    return error;
  };
  for (const bool flush : {false, true}) {
    for (;;) {
      const int error = convertSome(flush);
      if (error == 0) {
        break;
      }
      if (error == E2BIG) {
        text.resize(2 * text.size());
        continue;
      }
      const std::size_t offset = bytes.size() - inputLeft;
      FErrorMessage =
          (error == EINVAL ? "Incomplete byte sequence in " : "Invalid byte sequence in ") + FName +
          " at offset " + std::to_string(offset);
      return std::nullopt;
    }
  }
  text.resize(written);
  FErrorMessage.clear();
  return text;
}

std::optional<std::string> convertToUtf8(std::span<const std::uint8_t> bytes,
                                         std::string_view charsetName) {
  TCharacterSetConverter converter(charsetName);
  return converter.toUtf8(bytes);
}

}  // namespace tavoli::Platform
