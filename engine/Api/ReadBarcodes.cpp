#include "tavoli/ReadBarcodes.h"

#include <utility>

#include "engine/Api/BarcodeConversion.h"
#include "engine/Api/ImageLuminance.h"
#include "engine/Api/ReaderHints.h"
#include "engine/Platform/Bitmap.h"
#include "engine/Scan/SymbolScan.h"

namespace tavoli {

std::vector<Barcode> readBarcodes(const ImageView& image, const ReaderOptions& options) {
  // Options are checked before the picture, so a caller hears of a bad option on any picture.
  Scan::TSymbolScan scan(Api::hintsFor(options));
  if (image.width() < 1 || image.height() < 1 ||
      !Platform::pictureSizeAcceptable(image.width(), image.height(), options.maxPixels)) {
    return {};
  }
  scan.setMaxSymbols(options.maxSymbols > 0 ? static_cast<std::size_t>(options.maxSymbols) : 0);
  scan.setMaxPixels(options.maxPixels);
  const std::vector<Scan::TFoundSymbol> found = scan.scan(Api::luminanceSourceFor(image));
  std::vector<Barcode> barcodes;
  barcodes.reserve(found.size());
  for (const Scan::TFoundSymbol& symbol : found) {
    barcodes.push_back(Api::toBarcode(symbol, scan.hints()));
  }
  return barcodes;
}

}  // namespace tavoli
