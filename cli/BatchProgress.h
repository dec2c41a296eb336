// What a batch tells about itself on standard error: a progress line while it runs and a
// summary line at the end.
#pragma once

#include <chrono>
#include <cstddef>
#include <ostream>
#include <string>

#include "cli/FileScan.h"

namespace tavoli::cli {

// Counts for the summary line.
struct BatchTally {
  std::size_t files = 0;
  std::size_t symbols = 0;
  std::size_t unreadable = 0;  // read without error, nothing found
  std::size_t errors = 0;      // could not be read (and walk errors)
  double seconds = 0.0;

  void add(const FileOutcome& outcome);
};

// "tavoli-scan: 120 files, 118 symbols, 3 unreadable, 1 error, 4.2 s".
[[nodiscard]] std::string summaryLine(const BatchTally& tally);

// "[done/total] rate files/s, time left": the text of the progress line after `done` of
// `total` files in `seconds` (the rate and time left only after a second).
[[nodiscard]] std::string progressText(std::size_t done, std::size_t total, double seconds);

// The progress line: redrawn in place (carriage return) at most a few times a second, cleared
// before anything else is written to the same stream. Does nothing when not enabled.
class BatchProgress {
 public:
  BatchProgress(std::ostream& err, std::size_t total, bool enabled);

  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // `done` files are finished.
  void update(std::size_t done);

  // Removes the line, if one is shown.
  void clear();

 private:
  std::ostream& FErr;
  std::size_t FTotal;
  bool FEnabled;
  bool FShown = false;
  std::chrono::steady_clock::time_point FStart;
  std::chrono::steady_clock::time_point FLastDrawn;
  std::size_t FWidth = 0;
};

}  // namespace tavoli::cli
