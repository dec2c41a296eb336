/*
 * Turns one symbol found by a scan into the public Barcode value. The result's direct fields are
 * copied first, then its metadata entries are sorted into typed fields, then the place in a linked
 * sequence is added. The symbology identifier and the GS1 flag come last because they build on the
 * earlier steps: the fallback identifier looks at the add-on, and the flag looks at the final
 * identifier.
 */
#include "engine/Api/BarcodeConversion.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ResultMetaData.h"
#include "engine/Scan/Outline.h"
#include "engine/Scan/StructuredAppend.h"

namespace tavoli::Api {
namespace {

// The symbology identifier (ISO/IEC 15424) a reader of these options would transmit for a
// symbol whose own data declare nothing more (no FNC1 mode, no ECI).
std::string plainSymbologyIdentifier(const Barcode& barcode, const TDecodeHints& hints) {
  // There is no default label, so a compiler that checks switches over enums can point out a
  // format added later.
  switch (barcode.format) {
    case BarcodeFormat::QR_CODE:
      return "]Q1";
    case BarcodeFormat::DATA_MATRIX:
      return "]d1";
    case BarcodeFormat::CODE_128:
      return "]C0";
    case BarcodeFormat::CODE_39: {
      // 1 bit: the check character was verified and dropped (3), 4: full ASCII.
      int modifier = hints.contains(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT) ? 3 : 0;
      if (hints.contains(TDecodeHintType::USE_CODE_39_EXTENDED_MODE)) {
        modifier += 4;
      }
      // With both hints 3 + 4 gives "]A7", with neither "]A0".
      return "]A" + std::to_string(modifier);
    }
    case BarcodeFormat::CODE_93:
      return "]G0";
    case BarcodeFormat::CODABAR:
      // 4: the check character was verified and dropped.
      return hints.contains(TDecodeHintType::ASSUME_CODABAR_CHECK_DIGIT) ? "]F4" : "]F0";
    case BarcodeFormat::ITF:
      return "]I0";
    case BarcodeFormat::PDF_417:
      return "]L2";
    case BarcodeFormat::EAN_8:
      return "]E4";
    case BarcodeFormat::EAN_13:
    case BarcodeFormat::UPC_A:
    case BarcodeFormat::UPC_E:
      // An add-on travels with its symbol as one message.
      return barcode.addOn.empty() ? "]E0" : "]E3";
    case BarcodeFormat::DATABAR:
    case BarcodeFormat::DATABAR_EXPANDED:
    case BarcodeFormat::DATABAR_LIMITED:
      return "]e0";
    case BarcodeFormat::NONE:
    case BarcodeFormat::UPC_EAN_EXTENSION:
      break;
  }
  return {};
}

}  // namespace

Barcode toBarcode(const Scan::TFoundSymbol& symbol, const TDecodeHints& hints) {
  // Requires symbol.result to be set; it is read without a test.
  const TReadResult& result = *symbol.result;
  Barcode barcode;
  barcode.format = result.format();
  barcode.text = result.text();
  barcode.bytes = result.rawBytes();
  barcode.position = symbol.position;
  barcode.orientation = Scan::outlineOrientation(symbol.position);
  for (const IResultPointPtr& point : result.resultPoints()) {
    // Null points are skipped, so an index in barcode.points can be lower than the same point's
    // index in the result.
    if (point) {
      barcode.points.push_back({point->x(), point->y()});
    }
  }
  if (const TResultMetaData* meta = result.ResultMetaData()) {
    for (const auto& [type, value] : *meta) {
      // One cast serves every text entry below. It gives null for a value of another type, and the
      // field concerned is then set to an empty string.
      const auto* text = dynamic_cast<const TStringMetadata*>(value.get());
      switch (type) {
        case TResultMetadataType::ERROR_CORRECTION_LEVEL:
          barcode.ecLevel = text != nullptr ? text->Value() : std::string();
          break;
        case TResultMetadataType::UPC_EAN_EXTENSION:
          barcode.addOn = text != nullptr ? text->Value() : std::string();
          break;
        case TResultMetadataType::ISSUE_NUMBER:
          barcode.issueNumber = text != nullptr ? text->Value() : std::string();
          break;
        case TResultMetadataType::SUGGESTED_PRICE:
          barcode.suggestedPrice = text != nullptr ? text->Value() : std::string();
          break;
        case TResultMetadataType::POSSIBLE_COUNTRY:
          barcode.possibleCountry = text != nullptr ? text->Value() : std::string();
          break;
        case TResultMetadataType::PDF417_EXTRA_METADATA:
          barcode.pdf417Metadata = text != nullptr ? text->Value() : std::string();
          break;
        case TResultMetadataType::CHARACTER_SET_FALLBACK:
          // The entry's presence alone sets the flag; its value is not looked at.
          barcode.characterSetFallback = true;
          break;
        case TResultMetadataType::SYMBOLOGY_IDENTIFIER:
          barcode.symbologyIdentifier = text != nullptr ? text->Value() : std::string();
          break;
        case TResultMetadataType::BYTE_SEGMENTS:
          // This entry has its own value type, hence a second cast. The list inside may be null
          // too, and then byteSegments stays empty.
          if (const auto* segments = dynamic_cast<const TByteSegmentsMetadata*>(value.get());
              segments != nullptr && segments->Value()) {
            barcode.byteSegments.assign(segments->Value()->begin(), segments->Value()->end());
          }
          break;
        default:
          break;
      }
    }
  }
  if (const std::optional<Scan::TSequencePart> part = Scan::sequencePart(result)) {
    // People count parts from 1; the symbol stores them from 0.
    StructuredAppend append{part->index + 1, part->count, part->parity, {}};
    // A joined message has no single place, so its index becomes 0 and the parts are listed
    // instead: stored indices 0, 1, 2 become 1, 2, 3.
    if (!symbol.joinedParts.empty()) {
      append.index = 0;
      for (const int index : symbol.joinedParts) {
        append.joinedParts.push_back(index + 1);
      }
    }
    barcode.structuredAppend = std::move(append);
  }
  // An identifier reported by the reader wins, since it can tell of FNC1 or an ECI; the fallback
  // knows only the format, the hints and the add-on.
  if (barcode.symbologyIdentifier.empty()) {
    barcode.symbologyIdentifier = plainSymbologyIdentifier(barcode, hints);
  }
  // FNC1 first: in Code 128 (]C1), QR Code (]Q3, ]Q4 with an ECI) and Data Matrix (]d2, ]d5);
  // GS1 DataBar (]e0) carries nothing else.
  static constexpr std::array<std::string_view, 6> kGs1Identifiers{"]C1", "]Q3", "]Q4",
                                                                   "]d2", "]d5", "]e0"};
  // Must follow the fallback above: a DataBar symbol without a reported identifier gets "]e0"
  // there and counts as GS1 through it.
  barcode.gs1 = std::find(kGs1Identifiers.begin(), kGs1Identifiers.end(),
                          barcode.symbologyIdentifier) != kGs1Identifiers.end();
  return barcode;
}

}  // namespace tavoli::Api
