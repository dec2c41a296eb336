#include "tavoli/ReadBarcodes.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/Api/BarcodeConversion.h"
#include "engine/Api/ImageLuminance.h"
#include "engine/Api/ReaderHints.h"
#include "engine/Platform/Bitmap.h"
#include "engine/Scan/SymbolScan.h"

namespace tavoli {
namespace {

// An EAN/UPC symbol without an add-on of a length the caller requires: the rows read without
// one are no proof that it has none, but such a symbol is not what was asked for.
bool lacksRequiredAddOn(const Barcode& barcode, const std::vector<int>& lengths) {
  switch (barcode.format) {
    case BarcodeFormat::EAN_13:
    case BarcodeFormat::EAN_8:
    case BarcodeFormat::UPC_A:
    case BarcodeFormat::UPC_E:
      return std::find(lengths.begin(), lengths.end(), static_cast<int>(barcode.addOn.size())) ==
             lengths.end();
    default:
      return false;
  }
}

}  // namespace

std::vector<Barcode> readBarcodes(const ImageView& image, const ReaderOptions& options) {
  // Options are checked before the picture, so a caller hears of a bad option on any picture.
  Scan::TSymbolScan scan(Api::hintsFor(options));
  if (image.width() < 1 || image.height() < 1 ||
      !Platform::pictureSizeAcceptable(image.width(), image.height(), options.maxPixels)) {
    return {};
  }
  const std::size_t maxSymbols =
      options.maxSymbols > 0 ? static_cast<std::size_t>(options.maxSymbols) : 0;
  // Symbols dropped for a missing add-on must not use up the count.
  const bool addOnRequired = !options.eanAddOnLengths.empty();
  scan.setMaxSymbols(addOnRequired ? 0 : maxSymbols);
  scan.setMaxPixels(options.maxPixels);
  const std::vector<Scan::TFoundSymbol> found = scan.scan(Api::luminanceSourceFor(image));
  std::vector<Barcode> barcodes;
  barcodes.reserve(found.size());
  for (const Scan::TFoundSymbol& symbol : found) {
    Barcode barcode = Api::toBarcode(symbol, scan.hints());
    if (addOnRequired && lacksRequiredAddOn(barcode, options.eanAddOnLengths)) {
      continue;
    }
    barcodes.push_back(std::move(barcode));
    if (barcodes.size() == maxSymbols) {
      break;
    }
  }
  return barcodes;
}

}  // namespace tavoli
