// What a caller may ask of one read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tavoli/BarcodeFormat.h"

namespace tavoli {

// Plain options; the defaults read every format at normal effort.
struct ReaderOptions {
  // The formats to look for; empty for every format.
  std::vector<BarcodeFormat> formats;
  // Spend more time: every pass, a finer finder search, linear symbols on the picture turned by
  // a quarter and along each patch of bars a few degrees either side of its way. Reads everything
  // the default reads.
  bool tryHarder = false;
  // The picture holds one unrotated symbol and nothing else.
  bool pure = false;
  // Also look for light symbols on a dark ground.
  bool tryInverted = false;
  // Character set of byte data that does not state its own (e.g. "ISO-8859-1"); empty for the
  // formats' own defaults.
  std::string characterSet;
  // Code 39: the last character is a modulo-43 check; full ASCII pairs are decoded.
  bool code39CheckDigit = false;
  bool code39Extended = false;
  // Codabar: the last data character is a modulo-16 check (verified and left out of the text);
  // the start and stop characters (A-D) are left out of the text.
  bool codabarCheckDigit = false;
  bool codabarStripStartStop = false;
  // Code 128 symbols are GS1-128.
  bool gs1 = false;
  // ITF lengths to accept; empty for the reader's defaults.
  std::vector<int> itfLengths;
  // EAN/UPC symbols must carry an add-on of one of these lengths (2, 5); one whose add-on is not
  // found, or is of another length, is not reported. Empty for none needed.
  std::vector<int> eanAddOnLengths;
  // Stop after this many symbols; 0 for all of them.
  int maxSymbols = 0;
  // Pictures with more pixels are not read (an empty result).
  std::int64_t maxPixels = 100'000'000;
};

}  // namespace tavoli
