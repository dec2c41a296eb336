// Turns the command line's files and directories into the list of files to scan.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace tavoli::cli {

// One file to scan.
struct Input {
  std::string path;
  // Found by walking a directory: scanned only if its content is a picture, silently skipped
  // otherwise (a file named on the command line is always scanned, and its error reported).
  bool discovered = false;
};

// What the walk met besides files to scan.
struct WalkReport {
  // Entries that could not be read (a directory without permission, a broken entry) or
  // directories given without `recursive`; each was reported on `err`.
  std::size_t errors = 0;
};

// The inputs of `arguments` in order. Directories are walked only when `recursive`: depth
// first, entries of each directory sorted by name (bytewise), so the order never depends on the
// file system. Symbolic links are followed; a link back into a directory already on the walk's
// path (a loop) is reported on `err` and not followed. Nothing here is fatal: every problem is
// one line on `err` ("PATH: reason") and the walk goes on.
[[nodiscard]] std::vector<Input> collectInputs(const std::vector<std::string>& arguments,
                                               bool recursive, std::ostream& err,
                                               WalkReport& report);

}  // namespace tavoli::cli
