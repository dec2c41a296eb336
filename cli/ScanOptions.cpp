#include "cli/ScanOptions.h"

namespace tavoli::cli {

std::unique_ptr<TDecodeHints> makeHints(const ScanOptions& options) {
  auto hints = std::make_unique<TDecodeHints>();
  if (!options.formats.empty()) {
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, options.formats);
  }
  const auto flag = [&hints](bool on, TDecodeHintType key) {
    if (on) {
      hints->put(key);
    }
  };
  flag(options.tryHarder, TDecodeHintType::TRY_HARDER);
  flag(options.pure, TDecodeHintType::PURE_BARCODE);
  flag(options.invert, TDecodeHintType::ENABLE_INVERSION);
  flag(options.code39CheckDigit, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
  flag(options.code39Extended, TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
  flag(options.gs1, TDecodeHintType::ASSUME_GS1);
  if (!options.charset.empty()) {
    hints->put(TDecodeHintType::CHARACTER_SET, options.charset);
  }
  if (!options.allowedLengths.empty()) {
    hints->put(TDecodeHintType::ALLOWED_LENGTHS, options.allowedLengths);
  }
  if (!options.eanExtensions.empty()) {
    hints->put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, options.eanExtensions);
  }
  return hints;
}

}  // namespace tavoli::cli
