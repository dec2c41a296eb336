// tavoli-scan: reads barcodes from picture files and prints what they hold.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <tavoli/BarcodeFormat.h>
#include <unistd.h>

#include "cli/BatchRunner.h"
#include "cli/FormatNames.h"
#include "cli/ScanOptions.h"
#include "engine/Platform/CharacterSetConverter.h"
#include "generated/Version.h"

namespace {

// A whole number from 1 to `largest`. CLI11's own range check words its failure with both
// bounds as doubles, which for "no upper bound" is a number of 300 digits.
CLI::Validator wholeNumberUpTo(std::int64_t largest) {
  return CLI::Validator(
      [largest](const std::string& text) -> std::string {
        std::int64_t value = 0;
        const char* end = text.data() + text.size();
        // from_chars takes no leading blank or plus sign and stops at the first character that
        // does not fit, so `last == end` is what refuses "12x" and "3.5". Empty text and a number
        // beyond 64 bits come back as an error, and "0" and "-4" fail the lower bound.
        const auto [last, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc() && last == end && value >= 1 && value <= largest) {
          // An empty string tells CLI11 that the value passed; any other string is the failure
          // message.
          return {};
        }
        return "'" + text + "' is not a whole number from 1 to " + std::to_string(largest);
      },
      "N >= 1", "WHOLE");
}

// Validates and converts the --format names after parsing.
std::vector<tavoli::BarcodeFormat> parseFormats(const std::vector<std::string>& names) {
  // Stays empty when no --format was given, and hintsFor then sets no POSSIBLE_FORMATS hint.
  std::vector<tavoli::BarcodeFormat> formats;
  for (const std::string& name : names) {
    const auto format = tavoli::cli::formatFromUserName(name);
    if (!format) {
      // ValidationError derives from CLI::ParseError, so main's catch treats an unknown name like
      // a failure of the parser itself; this holds only while the call stays inside that try
      // block.
      throw CLI::ValidationError("--format", "unknown format '" + name + "'; the formats are " +
                                                 tavoli::cli::readableFormatNames());
    }
    // Two spellings of one format leave a single entry, in the place of the first.
    if (std::find(formats.begin(), formats.end(), *format) == formats.end()) {
      formats.push_back(*format);
    }
  }
  return formats;
}

}  // namespace

// Binds the command line to `options`, parses it, makes the checks that need the parsed values,
// and hands over to runBatch, whose result is the exit status. Values set before parse() act as
// the defaults, since CLI11 writes a bound variable only when its option is given.
int main(int argc, char** argv) {
  tavoli::cli::ScanOptions options;
  // hardware_concurrency() may return 0 when the count is unknown; at least one job must remain.
  options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> formatNames;

  CLI::App app{
      "Reads QR Code, Data Matrix, PDF417, Code 128, Code 39, Code 93, ITF, EAN-13, EAN-8, "
      "UPC-A, UPC-E, Codabar and GS1 DataBar (also Limited and Expanded) symbols from pictures "
      "(JPEG, PNG, GIF, BMP, PNM, PAM, TIFF, WebP; every page of a TIFF and of a PDF): every "
      "symbol in each picture.\n"
      "Output: one line per symbol, FORMAT: TEXT (an EAN/UPC add-on after a space; FILE: "
      "FORMAT: TEXT for several files, FILE[page N]: FORMAT: TEXT for a file of several pages), "
      "with control characters escaped as \\n \\r \\t \\\\ \\xNN; \"FILE: Unreadable!\" on "
      "standard error when a picture holds none.\n"
      "Exit status: 0 every file gave a symbol, 1 nothing found in some file, 2 usage error or a "
      "file could not be read.",
      "tavoli-scan"};
  app.set_version_flag("--version", std::string("tavoli-scan ") + tavoli::kVersion);
  app.add_option("FILE", options.files,
                 "picture files, or directories with -r; - reads one picture from standard input")
      ->required();
  app.add_flag("-r,--recursive", options.recursive,
               "scan the files under each directory given, recognised by content (not by name), "
               "in name order; files that are not pictures are skipped");
  app.add_option("--dpi", options.dpi, "resolution at which PDF pages are rendered (default 300)")
      ->check(wholeNumberUpTo(2400));
  app.add_flag_callback(
      "--progress", [&options] { options.progress = tavoli::cli::Progress::On; },
      "draw a progress line on standard error (default: when it is a terminal and the batch is "
      "long)");
  app.add_flag_callback(
      "--no-progress", [&options] { options.progress = tavoli::cli::Progress::Off; },
      "never draw the progress line");
  app.add_flag("--summary", options.summary,
               "end with one line on standard error: files, symbols, unreadable, errors, time");
  app.add_option("-f,--format", formatNames,
                 "only look for this format (repeatable, any case; QR, EAN13, I25 and like "
                 "spellings too): " +
                     tavoli::cli::readableFormatNames());
  app.add_flag("--try-harder", options.tryHarder, "spend more time to find a symbol");
  app.add_flag("--pure", options.pure, "the picture holds one unrotated symbol and nothing else");
  // The ! makes --no-invert store false in the same variable, which starts as true in ScanOptions.
  app.add_flag("--invert,!--no-invert", options.invert,
               "when nothing is found, try the inverted picture (light on dark); on by default, "
               "--no-invert turns it off");
  app.add_option("--charset", options.charset,
                 "character set of byte data when unstated; bytes that do not fit it are read in "
                 "the set they look like (JSON: \"charsetFallback\": true)");
  app.add_flag("--code39-check-digit", options.code39CheckDigit,
               "Code 39 symbols carry a check digit");
  app.add_flag("--code39-extended", options.code39Extended, "read Code 39 full ASCII");
  app.add_flag("--codabar-check-digit", options.codabarCheckDigit,
               "Codabar symbols carry a modulo-16 check character");
  app.add_flag("--codabar-strip-start-stop", options.codabarStripStartStop,
               "leave Codabar's start and stop characters (A-D) out of the text");
  app.add_flag("--gs1", options.gs1,
               "print ]C1 in front of a GS1-128 symbol's text (GS1 symbols are recognised and "
               "their fields separated by GS either way)");
  // The comma splits the value before the check runs, so 6,14 is tested as 6 and then as 14. The
  // int maximum as the bound keeps a larger number from reaching the conversion to int.
  app.add_option("--allowed-lengths", options.allowedLengths, "ITF lengths to accept, e.g. 6,14")
      ->delimiter(',')
      ->check(wholeNumberUpTo(std::numeric_limits<int>::max()));
  app.add_option("--ean-extensions", options.eanExtensions,
                 "report EAN/UPC symbols only with an add-on of these lengths, e.g. 2,5")
      ->delimiter(',')
      ->check(CLI::Validator(
          [](const std::string& text) -> std::string {
            // Compares the text itself, so 02 is refused as well.
            return text == "2" || text == "5" ? std::string()
                                              : "add-ons have 2 or 5 digits, not '" + text + "'";
          },
          "2,5", "ADD-ON"));
  // Zero means all symbols in ScanOptions but is refused here; leaving the option out is how to
  // ask for all.
  app.add_option("--max-symbols", options.maxSymbols,
                 "read at most N symbols from each picture (default: all)")
      ->check(wholeNumberUpTo(std::numeric_limits<int>::max()));
  // Writes the same field as --max-symbols, so the two exclude each other; otherwise the result
  // would hang on which one is applied last.
  app.add_flag_callback(
         "-1,--first", [&options] { options.maxSymbols = 1; },
         "the first symbol only (--max-symbols 1)")
      ->excludes("--max-symbols");
  auto* json =
      app.add_flag("--json", options.json,
                   "one JSON object per symbol, one per line (a file with none: \"text\": null)");
  app.add_flag_callback(
         "--raw", [&options] { options.plainStyle = tavoli::cli::PlainStyle::Raw; },
         "print each symbol's text exactly as read, unescaped and without the format, one per line")
      ->excludes(json);
  app.add_option("-j,--jobs", options.jobs, "files scanned in parallel (default: cores)")
      ->check(wholeNumberUpTo(1024));
  app.add_option("--max-pixels", options.maxPixels,
                 "refuse pictures with more pixels than this (default 100000000)")
      ->check(wholeNumberUpTo(std::numeric_limits<std::int64_t>::max()));

  try {
    app.parse(argc, argv);
    options.formats = parseFormats(formatNames);
    // A second "-" would find the stream already used up by the first.
    if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
      throw CLI::ValidationError("FILE", "standard input (-) can be read only once");
    }
  } catch (const CLI::ParseError& error) {
    // exit() prints the help, the version or the error message. It returns 0 for --help and
    // --version, which also arrive as exceptions; CLI11's various non-zero codes are folded into
    // kError.
    const int code = app.exit(error);
    return code == 0 ? 0 : tavoli::cli::kError;
  }
  // Checked once here rather than failing every file of the batch alike.
  if (!options.charset.empty() &&
      !tavoli::Platform::TCharacterSetConverter(options.charset).isSupported()) {
    std::cerr << "--charset: unknown character set '" << options.charset << "'\n";
    return tavoli::cli::kError;
  }

  // Must come before the first input or output on the standard streams to have a defined effect;
  // the paths above that print also return. From here on, C stdio calls and these streams no
  // longer keep a common order.
  std::ios::sync_with_stdio(false);
  // Descriptor 2 is standard error; whether it is a terminal is what Progress::Auto depends on.
  return tavoli::cli::runBatch(options, std::cin, std::cout, std::cerr, ::isatty(2) == 1);
}
