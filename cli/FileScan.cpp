#include "cli/FileScan.h"

#include <exception>
#include <new>

#include <tavoli/ReadBarcodes.h>

#include "imageio/BitmapView.h"
#include "imageio/ImageLoader.h"

namespace tavoli::cli {

FileOutcome scanFile(const std::string& file, const ScanOptions& options,
                     std::istream& standardInput) {
  FileOutcome outcome{file, {}, {}};
  try {
    const imageio::LoadOptions loadOptions{options.maxPixels};
    const Platform::TBitmap bitmap = file == "-"
                                         ? imageio::readImageStream(standardInput, "-", loadOptions)
                                         : imageio::loadImageFile(file, loadOptions);
    outcome.barcodes = readBarcodes(imageio::viewOf(bitmap), makeReaderOptions(options));
  } catch (const imageio::EImageLoadError& error) {
    outcome.error = error.reason();
  } catch (const std::bad_alloc&) {
    outcome.error = "out of memory";
  } catch (const std::exception& error) {
    // An option the reader cannot honour (an unknown character set) is this file's failure, not
    // the batch's.
    outcome.error = *error.what() != '\0' ? error.what() : "unexpected error";
  }
  if (outcome.failed()) {
    outcome.barcodes.clear();
  }
  return outcome;
}

}  // namespace tavoli::cli
