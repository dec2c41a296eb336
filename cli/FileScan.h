// Scanning one named picture: loading, reading every symbol and catching what goes wrong.
#pragma once

#include <istream>
#include <string>
#include <utility>
#include <vector>

#include <tavoli/Barcode.h>

#include "cli/ScanOptions.h"

namespace tavoli::cli {

// The outcome for one file: the symbols read (none when nothing was found), or an error text
// and no symbols. A file found in a directory that turns out not to be a picture is skipped.
struct FileOutcome {
  FileOutcome() = default;

  // A one-page outcome: what most callers build.
  FileOutcome(std::string fileName, std::vector<Barcode> found, std::string errorText)
      : file(std::move(fileName)), barcodes(std::move(found)), error(std::move(errorText)) {
    pages.assign(barcodes.size(), 1);
  }

  std::string file;
  std::vector<Barcode> barcodes;
  std::string error;
  // For each of `barcodes`, the page it was read on, from 1.
  std::vector<int> pages;
  // Pages in the file (TIFF, PDF); 1 for single pictures.
  int pageCount = 1;
  bool skipped = false;

  [[nodiscard]] bool failed() const noexcept { return !error.empty(); }
};

// Loads `file` ("-" reads `standardInput`) and reads the symbols of every page. When
// `onlyIfPicture` (a file found by walking a directory), a file whose first bytes are not those
// of a known picture format gives a skipped outcome rather than an error. Never throws: load
// errors and exceptions from the engine become the outcome's error.
[[nodiscard]] FileOutcome scanFile(const std::string& file, const ScanOptions& options,
                                   std::istream& standardInput, bool onlyIfPicture = false);

}  // namespace tavoli::cli
