// Which symbol reader serves which format.
#pragma once

#include <functional>
#include <memory>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHints.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::Scan {

// Makes the reader that finds every symbol of `format` under `hints` (Code 39 takes its flags
// from them), or nullptr when the format has none.
using TSymbolReaderFactory =
    std::function<std::unique_ptr<ISymbolReader>(TBarcodeFormat format, const TDecodeHints* hints)>;

// The symbol readers this build of the engine provides.
[[nodiscard]] std::unique_ptr<ISymbolReader> createCatalogueSymbolReader(TBarcodeFormat format,
                                                                         const TDecodeHints* hints);

}  // namespace tavoli::Scan
