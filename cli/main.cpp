// tavoli-scan: reads barcodes from picture files and prints what they hold.
#include <algorithm>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <tavoli/BarcodeFormat.h>

#include "cli/BatchRunner.h"
#include "cli/ScanOptions.h"

namespace {

constexpr const char* kVersion = "tavoli-scan 1.0.0";

// Validates and converts the --format names (any case) after parsing.
std::vector<tavoli::BarcodeFormat> parseFormats(const std::vector<std::string>& names) {
  std::vector<tavoli::BarcodeFormat> formats;
  for (const std::string& name : names) {
    const auto format = tavoli::barcodeFormatFromName(name);
    if (!format) {
      throw CLI::ValidationError("--format", "unknown format '" + name + "'");
    }
    if (std::find(formats.begin(), formats.end(), *format) == formats.end()) {
      formats.push_back(*format);
    }
  }
  return formats;
}

}  // namespace

int main(int argc, char** argv) {
  tavoli::cli::ScanOptions options;
  options.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::vector<std::string> formatNames;

  CLI::App app{
      "Reads QR Code, Data Matrix, Code 128, Code 39, Code 93, ITF, EAN-13, EAN-8, UPC-A and "
      "UPC-E symbols from pictures (JPEG, PNG, GIF, BMP, PNM): every symbol in each picture.\n"
      "Output: one line per symbol, FORMAT: TEXT (FILE: FORMAT: TEXT for several files), with "
      "control characters escaped as \\n \\r \\t \\\\ \\xNN; \"FILE: Unreadable!\" on "
      "standard error when a picture holds none.\n"
      "Exit status: 0 every file gave a symbol, 1 nothing found in some file, 2 usage error or a "
      "file could not be read.",
      "tavoli-scan"};
  app.set_version_flag("--version", kVersion);
  app.add_option("FILE", options.files, "picture files; - reads one picture from standard input")
      ->required();
  app.add_option("-f,--format", formatNames,
                 "only look for this format (repeatable): CODE_128, CODE_39, CODE_93, ITF, "
                 "EAN_13, EAN_8, UPC_A, UPC_E, QR_CODE, DATA_MATRIX");
  app.add_flag("--try-harder", options.tryHarder, "spend more time to find a symbol");
  app.add_flag("--pure", options.pure, "the picture holds one unrotated symbol and nothing else");
  app.add_flag("--invert", options.invert, "also try the inverted picture (light on dark)");
  app.add_option("--charset", options.charset, "character set of byte data when unstated");
  app.add_flag("--code39-check-digit", options.code39CheckDigit,
               "Code 39 symbols carry a check digit");
  app.add_flag("--code39-extended", options.code39Extended, "read Code 39 full ASCII");
  app.add_flag("--gs1", options.gs1, "Code 128 symbols are GS1-128");
  app.add_option("--allowed-lengths", options.allowedLengths, "ITF lengths to accept, e.g. 6,14")
      ->delimiter(',');
  app.add_option("--ean-extensions", options.eanExtensions,
                 "EAN/UPC add-on lengths to require, e.g. 2,5")
      ->delimiter(',')
      ->check(CLI::IsMember({2, 5}));
  app.add_option("--max-symbols", options.maxSymbols,
                 "read at most N symbols from each picture (default: all)")
      ->check(CLI::PositiveNumber);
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
      ->check(CLI::PositiveNumber);
  app.add_option("--max-pixels", options.maxPixels,
                 "refuse pictures with more pixels than this (default 100000000)")
      ->check(CLI::PositiveNumber);

  try {
    app.parse(argc, argv);
    options.formats = parseFormats(formatNames);
    if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
      throw CLI::ValidationError("FILE", "standard input (-) can be read only once");
    }
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? 0 : tavoli::cli::kError;
  }

  std::ios::sync_with_stdio(false);
  return tavoli::cli::runBatch(options, std::cin, std::cout, std::cerr);
}
