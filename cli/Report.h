// How tavoli-scan reports each file: plain lines for people, the exact bytes for scripts that
// want the payload, JSON lines for scripts that want everything.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/FileScan.h"
#include "cli/ScanOptions.h"

namespace tavoli::cli {

// `utf8` made safe to print on one terminal line: backslash, newline, carriage return and tab
// become \\ \n \r \t; other C0 controls, DEL, the C1 controls (U+0080–U+009F) and bytes that are
// not part of valid UTF-8 become \xNN (lower-case hex, one per byte). Every other character,
// ASCII or not, is kept as it is.
[[nodiscard]] std::string escapeText(std::string_view utf8);

// Plain form, one line per symbol: "FORMAT: TEXT" (escaped), an EAN/UPC add-on after a space
// ("EAN_13: 5901234123457 12"), with "FILE: " in front when `severalFiles` and "FILE[page N]: "
// for a file of several pages; in the raw style
// the text's exact bytes and a newline, nothing else.
// "FILE: Unreadable!" and "FILE: <error>" go to `err`.
void printPlain(const FileOutcome& outcome, bool severalFiles, PlainStyle style, std::ostream& out,
                std::ostream& err);

// One JSON object per symbol, in the order read: file, format, text, rawBytes (hex), points,
// position, orientation, symbologyIdentifier, gs1, structuredAppend ({index from 1, total,
// parity}, or {joined, total, parity} for a joined message; only for such symbols),
// charsetFallback (only when true), metadata, page (from 1; only for a file of several pages).
// A file with nothing found gives one object with
// "text": null, one that could not be read one with "error".
[[nodiscard]] std::vector<nlohmann::json> toJsonLines(const FileOutcome& outcome);

}  // namespace tavoli::cli
