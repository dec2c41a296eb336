// Tavoli's library entry point: every barcode in a picture.
#pragma once

#include <vector>

#include "tavoli/Barcode.h"
#include "tavoli/BarcodeFormat.h"
#include "tavoli/Export.h"
#include "tavoli/ImageView.h"
#include "tavoli/ReaderOptions.h"

namespace tavoli {

// Reads every symbol of the asked formats in `image`, one Barcode per physical symbol, in the
// order the readers found them (readers are asked in a fixed order; each reads the picture
// top to bottom). A QR Code structured-append sequence whose parts are all present also gives
// its joined message, after its parts.
//
// A picture that holds nothing readable, is empty, or is larger than options.maxPixels gives an
// empty vector; a damaged or hostile picture never throws. Exactly two exceptions escape:
// std::bad_alloc when memory runs out, and std::invalid_argument "Unknown character set: NAME"
// for a character set iconv does not know (checked before the picture is looked at). Separate
// calls may run on separate threads at once.
[[nodiscard]] TAVOLI_EXPORT std::vector<Barcode> readBarcodes(const ImageView& image,
                                                              const ReaderOptions& options = {});

}  // namespace tavoli
