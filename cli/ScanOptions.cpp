#include "cli/ScanOptions.h"

namespace tavoli::cli {
namespace {

// Calls visit(readerField, scanField) for every option the command line passes on to the reader:
// the one list behind both directions of the mapping.
template <typename Reader, typename Scan, typename Visit>
void forEachReaderOption(Reader& reader, Scan& scan, Visit visit) {
  visit(reader.formats, scan.formats);
  visit(reader.tryHarder, scan.tryHarder);
  visit(reader.pure, scan.pure);
  visit(reader.tryInverted, scan.invert);
  visit(reader.characterSet, scan.charset);
  visit(reader.code39CheckDigit, scan.code39CheckDigit);
  visit(reader.code39Extended, scan.code39Extended);
  visit(reader.codabarCheckDigit, scan.codabarCheckDigit);
  visit(reader.codabarStripStartStop, scan.codabarStripStartStop);
  visit(reader.gs1, scan.gs1);
  visit(reader.itfLengths, scan.allowedLengths);
  visit(reader.eanAddOnLengths, scan.eanExtensions);
  visit(reader.maxSymbols, scan.maxSymbols);
  visit(reader.maxPixels, scan.maxPixels);
}

}  // namespace

ReaderOptions makeReaderOptions(const ScanOptions& options) {
  ReaderOptions reader;
  forEachReaderOption(reader, options, [](auto& to, const auto& from) { to = from; });
  return reader;
}

ScanOptions scanOptionsOf(const ReaderOptions& reader) {
  ScanOptions options;
  forEachReaderOption(reader, options, [](const auto& from, auto& to) { to = from; });
  return options;
}

}  // namespace tavoli::cli
