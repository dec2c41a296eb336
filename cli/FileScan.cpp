#include "cli/FileScan.h"

#include <exception>
#include <new>
#include <utility>

#include <tavoli/ReadBarcodes.h>

#include "imageio/BitmapView.h"
#include "imageio/ImageLoader.h"

namespace tavoli::cli {

FileOutcome scanFile(const std::string& file, const ScanOptions& options,
                     std::istream& standardInput) {
  // Symbols are only ever set by a scan that finished, so a failed file never carries any.
  const auto failure = [&file](std::string error) {
    return FileOutcome{file, {}, std::move(error)};
  };
  try {
    const imageio::LoadOptions loadOptions{options.maxPixels};
    const Platform::TBitmap bitmap = file == "-"
                                         ? imageio::readImageStream(standardInput, "-", loadOptions)
                                         : imageio::loadImageFile(file, loadOptions);
    return {file, readBarcodes(imageio::viewOf(bitmap), makeReaderOptions(options)), {}};
  } catch (const imageio::EImageLoadError& error) {
    return failure(error.reason());
  } catch (const std::bad_alloc&) {
    return failure("out of memory");
  } catch (const std::exception& error) {
    // An option the reader cannot honour (an unknown character set) is this file's failure, not
    // the batch's.
    return failure(*error.what() != '\0' ? error.what() : "unexpected error");
  }
}

}  // namespace tavoli::cli
