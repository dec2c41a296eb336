/*
 * Translates ReaderOptions into the hint dictionary the engine reads. Options that are off or
 * empty leave no entry, so absence stands for the default. The limits maxSymbols and maxPixels are
 * not put here; readBarcodes hands them to the scan itself.
 */
#include "engine/Api/ReaderHints.h"

#include <stdexcept>
#include <string>

#include "engine/Platform/CharacterSetConverter.h"

namespace tavoli::Api {

std::unique_ptr<TDecodeHints> hintsFor(const ReaderOptions& options) {
  auto hints = std::make_unique<TDecodeHints>();
  if (!options.formats.empty()) {
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, options.formats);
  }
  // The key is put only when the option is on, because code such as plainSymbologyIdentifier tests
  // with contains(): an entry put for false would count as on.
  const auto flag = [&hints](bool on, TDecodeHintType key) {
    if (on) {
      hints->put(key);
    }
  };
  flag(options.tryHarder, TDecodeHintType::TRY_HARDER);
  flag(options.pure, TDecodeHintType::PURE_BARCODE);
  flag(options.tryInverted, TDecodeHintType::ENABLE_INVERSION);
  flag(options.code39CheckDigit, TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
  flag(options.code39Extended, TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
  flag(options.codabarCheckDigit, TDecodeHintType::ASSUME_CODABAR_CHECK_DIGIT);
  flag(options.codabarStripStartStop, TDecodeHintType::STRIP_CODABAR_START_END);
  flag(options.gs1, TDecodeHintType::ASSUME_GS1);
  if (!options.characterSet.empty()) {
    // An empty name skips this test and means that no set was stated.
    if (!Platform::TCharacterSetConverter(options.characterSet).isSupported()) {
      throw std::invalid_argument("Unknown character set: " + options.characterSet);
    }
    hints->put(TDecodeHintType::CHARACTER_SET, options.characterSet);
  }
  if (!options.itfLengths.empty()) {
    hints->put(TDecodeHintType::ALLOWED_LENGTHS, options.itfLengths);
  }
  if (!options.eanAddOnLengths.empty()) {
    hints->put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, options.eanAddOnLengths);
  }
  return hints;
}

}  // namespace tavoli::Api
