// Scanning one named picture: loading, reading every symbol and catching what goes wrong.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include <tavoli/Barcode.h>

#include "cli/ScanOptions.h"

namespace tavoli::cli {

// The outcome for one file: the symbols read (none when nothing was found), or an error text
// and no symbols.
struct FileOutcome {
  std::string file;
  std::vector<Barcode> barcodes;
  std::string error;

  [[nodiscard]] bool failed() const noexcept { return !error.empty(); }
};

// Loads `file` ("-" reads `standardInput`) and reads its symbols. Never throws: load errors and
// exceptions from the engine become the outcome's error.
[[nodiscard]] FileOutcome scanFile(const std::string& file, const ScanOptions& options,
                                   std::istream& standardInput);

}  // namespace tavoli::cli
