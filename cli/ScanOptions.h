// What the command line asks of one run of tavoli-scan.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHints.h"
#include "engine/Platform/Bitmap.h"

namespace tavoli::cli {

struct ScanOptions {
  std::vector<std::string> files;
  std::vector<TBarcodeFormat> formats;
  bool tryHarder = false;
  bool pure = false;
  bool invert = false;
  std::string charset;
  bool code39CheckDigit = false;
  bool code39Extended = false;
  bool gs1 = false;
  std::vector<int> allowedLengths;
  std::vector<int> eanExtensions;
  bool json = false;
  int jobs = 1;
  std::int64_t maxPixels = Platform::kDefaultMaxPixels;
};

// A fresh hint dictionary carrying the options; each scan gets its own.
[[nodiscard]] std::unique_ptr<TDecodeHints> makeHints(const ScanOptions& options);

}  // namespace tavoli::cli
