#include "cli/FileScan.h"

#include <algorithm>
#include <array>
#include <exception>
#include <fstream>
#include <new>
#include <span>
#include <utility>

#include <tavoli/ReadBarcodes.h>

#include "imageio/BitmapView.h"
#include "imageio/ImageLoader.h"

namespace tavoli::cli {

namespace {

// Enough leading bytes for every magic number sniffFormat knows.
constexpr std::size_t kSniffBytes = 16;

bool looksLikePicture(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) {
    return true;  // not skipped: why it cannot be read is worth reporting
  }
  std::array<char, kSniffBytes> head{};
  in.read(head.data(), head.size());
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(head.data()),
                                            static_cast<std::size_t>(in.gcount()));
  return imageio::sniffFormat(bytes) != imageio::ImageFormat::Unknown;
}

}  // namespace

FileOutcome scanFile(const std::string& file, const ScanOptions& options,
                     std::istream& standardInput, bool onlyIfPicture) {
  FileOutcome outcome(file, {}, {});
  outcome.pageCount = 0;
  if (onlyIfPicture && !looksLikePicture(file)) {
    outcome.skipped = true;
    return outcome;
  }
  try {
    imageio::LoadOptions loadOptions;
    loadOptions.maxPixels = options.maxPixels;
    loadOptions.dpi = options.dpi;
    const ReaderOptions readerOptions = makeReaderOptions(options);
    // Each page is read as soon as it is decoded and then dropped, so a long document needs the
    // memory of one page.
    const imageio::PageSink readPage = [&](int page, Platform::TBitmap&& bitmap) {
      outcome.pageCount = page;
      for (Barcode& barcode : readBarcodes(imageio::viewOf(bitmap), readerOptions)) {
        outcome.barcodes.push_back(std::move(barcode));
        outcome.pages.push_back(page);
      }
    };
    if (file == "-") {
      imageio::readImageStreamPages(standardInput, "-", loadOptions, readPage);
    } else {
      imageio::loadImageFilePages(file, loadOptions, readPage);
    }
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
    outcome.pages.clear();
  }
  outcome.pageCount = std::max(outcome.pageCount, 1);
  return outcome;
}

}  // namespace tavoli::cli
