#include "engine/Scan/SymbolReaderCatalogue.h"

#include <utility>

#include "engine/Datamatrix/DataMatrixSymbolReader.h"
#include "engine/MultiFormatReader.h"
#include "engine/OneD/OneDReader.h"
#include "engine/OneD/OneDSymbolReader.h"
#include "engine/Pdf417/PDF417SymbolReader.h"
#include "engine/QrCode/QRCodeSymbolReader.h"

namespace tavoli::Scan {
namespace {

// Ownership moves to the derived type when `from` is one; otherwise `from` keeps it.
template <typename To, typename From>
std::unique_ptr<To> ownedAs(std::unique_ptr<From>& from) {
  To* to = dynamic_cast<To*>(from.get());
  if (to == nullptr) {
    return nullptr;
  }
  static_cast<void>(from.release());
  return std::unique_ptr<To>(to);
}

}  // namespace

std::unique_ptr<ISymbolReader> createCatalogueSymbolReader(TBarcodeFormat format,
                                                           const TDecodeHints* hints) {
  if (format == TBarcodeFormat::DATA_MATRIX) {
    return std::make_unique<Datamatrix::TDataMatrixSymbolReader>();
  }
  if (format == TBarcodeFormat::QR_CODE) {
    return std::make_unique<QrCode::TQRCodeSymbolReader>();
  }
  if (format == TBarcodeFormat::PDF_417) {
    return std::make_unique<Pdf417::TPDF417SymbolReader>();
  }
  // The linear readers share one whole-picture row scan; each brings its own row decoder.
  std::unique_ptr<IReader> reader = createCatalogueReader(format, hints);
  std::unique_ptr<OneD::TOneDReader> rowReader = ownedAs<OneD::TOneDReader>(reader);
  return rowReader ? std::make_unique<OneD::TOneDSymbolReader>(std::move(rowReader)) : nullptr;
}

}  // namespace tavoli::Scan
