#include "engine/Scan/SymbolReaderCatalogue.h"

#include "engine/MultiFormatReader.h"
#include "engine/Scan/FirstSymbolReader.h"

namespace tavoli::Scan {

std::unique_ptr<ISymbolReader> createCatalogueSymbolReader(TBarcodeFormat format,
                                                           const TDecodeHints* hints) {
  std::unique_ptr<IReader> reader = createCatalogueReader(format, hints);
  if (!reader) {
    return nullptr;
  }
  return std::make_unique<TFirstSymbolReader>(std::move(reader), hints);
}

}  // namespace tavoli::Scan
