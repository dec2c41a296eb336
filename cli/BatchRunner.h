// Scans a list of files, several at a time, and reports them in argument order.
#pragma once

#include <istream>
#include <ostream>

#include "cli/ScanOptions.h"

namespace tavoli::cli {

// Exit status of a batch: everything decoded, something unreadable, or an error somewhere.
enum ExitCode : int { kAllDecoded = 0, kNothingFound = 1, kError = 2 };

// Scans options.files (directories walked when options.recursive) on options.jobs threads,
// writing each file's report as soon as it and every file before it are done, so output order
// never depends on timing. At most `jobs` pictures (one page each) are in memory at once.
// `errIsTerminal` says whether `err` is a terminal, for Progress::Auto.
[[nodiscard]] int runBatch(const ScanOptions& options, std::istream& in, std::ostream& out,
                           std::ostream& err, bool errIsTerminal = false);

}  // namespace tavoli::cli
