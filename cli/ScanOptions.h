// What the command line asks of one run of tavoli-scan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tavoli/BarcodeFormat.h>
#include <tavoli/ReaderOptions.h>

#include "engine/Platform/Bitmap.h"

namespace tavoli::cli {

// How each symbol's text is printed without --json.
enum class PlainStyle : std::uint8_t {
  Escaped,  // "FORMAT: TEXT", control characters and invalid UTF-8 escaped
  Raw,      // the text's exact bytes, nothing added but the newline
};

// Whether a progress line is drawn on standard error while a batch runs.
enum class Progress : std::uint8_t {
  Auto,  // when standard error is a terminal and the batch is long
  On,
  Off,
};

struct ScanOptions {
  // Files and directories as given; directories are walked only when `recursive`.
  std::vector<std::string> files;
  std::vector<BarcodeFormat> formats;
  bool tryHarder = false;
  bool pure = false;
  // A picture where nothing is found is read once more inverted (light on dark).
  bool invert = true;
  std::string charset;
  bool code39CheckDigit = false;
  bool code39Extended = false;
  bool codabarCheckDigit = false;
  bool codabarStripStartStop = false;
  bool gs1 = false;
  std::vector<int> allowedLengths;
  std::vector<int> eanExtensions;
  // Symbols to read from each picture; 0 for all of them.
  int maxSymbols = 0;
  bool json = false;
  PlainStyle plainStyle = PlainStyle::Escaped;
  int jobs = 1;
  std::int64_t maxPixels = Platform::kDefaultMaxPixels;
  // Resolution at which PDF pages are rendered.
  int dpi = 300;
  bool recursive = false;
  Progress progress = Progress::Auto;
  // One line at the end on standard error: files, symbols, unreadable, errors, time.
  bool summary = false;
};

// The reader's options for one picture of this run.
[[nodiscard]] ReaderOptions makeReaderOptions(const ScanOptions& options);

// The run that reads as `reader` does (the caller's own ReaderOptions, as the Python module gets
// them); everything else at its default.
[[nodiscard]] ScanOptions scanOptionsOf(const ReaderOptions& reader);

}  // namespace tavoli::cli
