// From what the engine's readers report to the public Barcode value.
#pragma once

#include "engine/DecodeHints.h"
#include "engine/Scan/SymbolReader.h"
#include "tavoli/Barcode.h"

namespace tavoli::Api {

// The Barcode of one found symbol: its result's text, bytes, points and metadata as typed
// fields, its outline and the orientation of the outline's top edge. `hints` are the ones it was
// read with (they decide what the symbology identifier says about checks and GS1).
[[nodiscard]] Barcode toBarcode(const Scan::TFoundSymbol& symbol, const TDecodeHints& hints);

}  // namespace tavoli::Api
