// Scanning one named picture: loading, decoding and catching what goes wrong.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "cli/ScanOptions.h"
#include "engine/ReadResult.h"

namespace tavoli::cli {

// The outcome for one file: a result, nothing found (both null), or an error text.
struct FileOutcome {
  std::string file;
  std::unique_ptr<TReadResult> result;
  std::string error;

  [[nodiscard]] bool failed() const noexcept { return !error.empty(); }
};

// Loads `file` ("-" reads `standardInput`) and scans it with a fresh scan manager. Never
// throws: load errors and exceptions from the engine become the outcome's error.
[[nodiscard]] FileOutcome scanFile(const std::string& file, const ScanOptions& options,
                                   std::istream& standardInput);

}  // namespace tavoli::cli
