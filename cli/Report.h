// How tavoli-scan reports each file: plain text for people, JSON lines for scripts.
#pragma once

#include <ostream>

#include <nlohmann/json.hpp>

#include "cli/FileScan.h"

namespace tavoli::cli {

// Plain form: the text alone for a single file, "FILE: TEXT" for several; "FILE: Unreadable!"
// and "FILE: <error>" go to `err`.
void printPlain(const FileOutcome& outcome, bool severalFiles, std::ostream& out,
                std::ostream& err);

// One JSON object: file, format, text, rawBytes (hex), points, metadata; "text": null when
// nothing was found; "error" when the file could not be read.
[[nodiscard]] nlohmann::json toJson(const FileOutcome& outcome);

}  // namespace tavoli::cli
