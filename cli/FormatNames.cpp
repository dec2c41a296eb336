/*
 * Maps format names as users type them to formats, and lists the names for a usage message. Both
 * functions work from one constant table: formatFromUserName() searches all of it for a normalized
 * key, while readableFormatNames() reads only the leading block, which holds each format once.
 */
#include "cli/FormatNames.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Platform/AsciiCase.h"

namespace tavoli::cli {
namespace {

// Spellings with case, hyphens, underscores and spaces taken out; the formats' own names come
// first, in the order the usage message lists them.
constexpr std::array<std::pair<std::string_view, BarcodeFormat>, 38> kSpellings{{
    {"QRCODE", BarcodeFormat::QR_CODE},
    {"DATAMATRIX", BarcodeFormat::DATA_MATRIX},
    {"CODE128", BarcodeFormat::CODE_128},
    {"CODE39", BarcodeFormat::CODE_39},
    {"CODE93", BarcodeFormat::CODE_93},
    {"ITF", BarcodeFormat::ITF},
    {"EAN13", BarcodeFormat::EAN_13},
    {"EAN8", BarcodeFormat::EAN_8},
    {"UPCA", BarcodeFormat::UPC_A},
    {"UPCE", BarcodeFormat::UPC_E},
    {"CODABAR", BarcodeFormat::CODABAR},
    {"DATABAR", BarcodeFormat::DATABAR},
    {"PDF417", BarcodeFormat::PDF_417},
    {"DATABARLIMITED", BarcodeFormat::DATABAR_LIMITED},
    {"DATABAREXPANDED", BarcodeFormat::DATABAR_EXPANDED},
    {"QR", BarcodeFormat::QR_CODE},
    {"DM", BarcodeFormat::DATA_MATRIX},
    {"ECC200", BarcodeFormat::DATA_MATRIX},
    {"GS1128", BarcodeFormat::CODE_128},
    {"C128", BarcodeFormat::CODE_128},
    {"C39", BarcodeFormat::CODE_39},
    {"C93", BarcodeFormat::CODE_93},
    {"I25", BarcodeFormat::ITF},
    {"I2OF5", BarcodeFormat::ITF},
    {"INTERLEAVED2OF5", BarcodeFormat::ITF},
    {"JAN13", BarcodeFormat::EAN_13},
    {"JAN8", BarcodeFormat::EAN_8},
    {"GTIN13", BarcodeFormat::EAN_13},
    {"NW7", BarcodeFormat::CODABAR},
    {"USD4", BarcodeFormat::CODABAR},
    {"RSS14", BarcodeFormat::DATABAR},
    {"GS1DATABAR", BarcodeFormat::DATABAR},
    {"RSSLIMITED", BarcodeFormat::DATABAR_LIMITED},
    {"DATABARLTD", BarcodeFormat::DATABAR_LIMITED},
    {"RSSEXPANDED", BarcodeFormat::DATABAR_EXPANDED},
    {"DATABAREXP", BarcodeFormat::DATABAR_EXPANDED},
    {"PDF", BarcodeFormat::PDF_417},
    {"COMPACTPDF417", BarcodeFormat::PDF_417},
}};

// Has to match the length of that leading block, QRCODE to DATABAREXPANDED. A format added there
// raises it by one; an alias belongs after the block, or the usage message would name a format
// twice and lose another.
constexpr std::size_t kOwnNames = 15;

}  // namespace

// Reduces the name to the table's form and then needs an exact match: "i-2 of 5" becomes "I2OF5"
// and gives ITF. An empty name, or one of separators alone, leaves an empty key that matches no
// entry.
std::optional<BarcodeFormat> formatFromUserName(std::string_view name) {
  std::string key;
  key.reserve(name.size());
  for (const char c : name) {
    if (c != '-' && c != '_' && c != ' ') {
      key += Platform::toAsciiUpper(c);
    }
  }
  const auto* it = std::find_if(kSpellings.begin(), kSpellings.end(),
                                [&key](const auto& entry) { return entry.first == key; });
  if (it == kSpellings.end()) {
    return std::nullopt;
  }
  return it->second;
}

std::string readableFormatNames() {
  std::string names;
  for (std::size_t i = 0; i < kOwnNames; ++i) {
    if (!names.empty()) {
      names += ", ";
    }
    // The printed name comes from barcodeFormatName() because the table's spellings have lost
    // their separators.
    names += barcodeFormatName(kSpellings[i].second);
  }
  return names;
}

}  // namespace tavoli::cli
