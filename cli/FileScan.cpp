#include "cli/FileScan.h"

#include <exception>
#include <new>

#include "engine/ScanManager.h"
#include "imageio/ImageLoader.h"

namespace tavoli::cli {

FileOutcome scanFile(const std::string& file, const ScanOptions& options,
                     std::istream& standardInput) {
  FileOutcome outcome{file, nullptr, {}};
  try {
    const imageio::LoadOptions loadOptions{options.maxPixels};
    const Platform::TBitmap bitmap = file == "-"
                                         ? imageio::readImageStream(standardInput, "-", loadOptions)
                                         : imageio::loadImageFile(file, loadOptions);
    TScanManager manager(TBarcodeFormat::NONE, makeHints(options));
    manager.setMaxPixels(options.maxPixels);
    outcome.result = manager.Scan(bitmap);
  } catch (const imageio::EImageLoadError& error) {
    outcome.error = error.reason();
  } catch (const std::bad_alloc&) {
    outcome.error = "out of memory";
  } catch (const std::exception& error) {
    // A reader's data error ("Format exception") is this file's failure, not the batch's.
    outcome.error = *error.what() != '\0' ? error.what() : "unexpected error";
  }
  if (outcome.error.empty() && outcome.result == nullptr) {
    return outcome;
  }
  if (outcome.failed()) {
    outcome.result.reset();
  }
  return outcome;
}

}  // namespace tavoli::cli
