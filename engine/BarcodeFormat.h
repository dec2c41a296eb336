// The symbologies the engine can name, as distinct powers of two: the public enumeration under
// the engine's own name.
#pragma once

#include "tavoli/BarcodeFormat.h"

namespace tavoli {

using TBarcodeFormat = BarcodeFormat;

}  // namespace tavoli
