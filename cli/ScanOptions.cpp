#include "cli/ScanOptions.h"

namespace tavoli::cli {

ReaderOptions makeReaderOptions(const ScanOptions& options) {
  ReaderOptions reader;
  reader.formats = options.formats;
  reader.tryHarder = options.tryHarder;
  reader.pure = options.pure;
  reader.tryInverted = options.invert;
  reader.characterSet = options.charset;
  reader.code39CheckDigit = options.code39CheckDigit;
  reader.code39Extended = options.code39Extended;
  reader.codabarCheckDigit = options.codabarCheckDigit;
  reader.codabarStripStartStop = options.codabarStripStartStop;
  reader.gs1 = options.gs1;
  reader.itfLengths = options.allowedLengths;
  reader.eanAddOnLengths = options.eanExtensions;
  reader.maxSymbols = options.maxSymbols;
  reader.maxPixels = options.maxPixels;
  return reader;
}

}  // namespace tavoli::cli
