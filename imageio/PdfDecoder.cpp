#include "imageio/PdfDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

constexpr int kMaxDpi = 2400;

void ignorePopplerMessage(const std::string&, void*) {}

// Poppler reports every syntax problem of a damaged document on stderr unless told otherwise,
// and only process-wide; done once, the first time a PDF is opened, from whichever thread.
void silencePoppler() {
  static const bool silenced = [] {
    poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
    return true;
  }();
  static_cast<void>(silenced);
}

// Pixels along a side of `points` (1/72 inch) at `dpi`, as the renderer rounds them.
std::int64_t pixelsOf(double points, int dpi) {
  const double pixels = std::ceil(points * dpi / 72.0);
  return pixels >= 0.0 && pixels < 1e12 ? static_cast<std::int64_t>(pixels) : std::int64_t{-1};
}

}  // namespace

void decodePdf(std::span<const std::uint8_t> bytes, const LoadOptions& options, bool firstPageOnly,
               const PageSink& sink) {
  if (options.dpi < 1 || options.dpi > kMaxDpi) {
    throw EImageLoadError("PDF resolution of " + std::to_string(options.dpi) +
                          " dpi is outside 1 to " + std::to_string(kMaxDpi) + " dpi");
  }
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    throw EImageLoadError("PDF of more than " + std::to_string(INT_MAX) + " bytes");
  }
  silencePoppler();
  // Poppler reads the bytes in place; they outlive the document.
  const std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
      reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
  if (!document) {
    throw EImageLoadError("invalid PDF data");
  }
  if (document->is_locked()) {
    throw EImageLoadError("encrypted PDF");
  }
  const int pages = document->pages();
  if (pages < 1) {
    throw EImageLoadError("PDF without pages");
  }
  if (!firstPageOnly && pages > options.maxPages) {
    throw EImageLoadError("PDF of " + std::to_string(pages) + " pages exceeds the limit of " +
                          std::to_string(options.maxPages) + " pages");
  }

  poppler::page_renderer renderer;
  renderer.set_image_format(poppler::image::format_bgr24);
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  const int lastPage = firstPageOnly ? 1 : pages;
  for (int index = 0; index < lastPage; ++index) {
    const int number = index + 1;
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) {
      throw EImageLoadError("cannot render PDF page " + std::to_string(number));
    }
    const poppler::rectf box = page->page_rect();
    std::int64_t width = pixelsOf(box.width(), options.dpi);
    std::int64_t height = pixelsOf(box.height(), options.dpi);
    const poppler::page::orientation_enum turn = page->orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape) {
      std::swap(width, height);
    }
    checkPictureSize(width, height, options);
    const poppler::image image = renderer.render_page(page.get(), options.dpi, options.dpi);
    if (!image.is_valid() || image.format() != poppler::image::format_bgr24 || image.width() < 1 ||
        image.height() < 1) {
      throw EImageLoadError("cannot render PDF page " + std::to_string(number));
    }
    // The renderer's own rounding may differ from the estimate by a pixel.
    checkPictureSize(image.width(), image.height(), options);
    Platform::TBitmap bitmap = makeBitmap(image.width(), image.height());
    const char* rows = image.const_data();
    const auto rowBytes = bitmap.rowStride();
    for (int y = 0; y < bitmap.Height(); ++y) {
      std::memcpy(bitmap.ScanLine(y).data(),
                  rows + static_cast<std::ptrdiff_t>(y) * image.bytes_per_row(), rowBytes);
    }
    sink(number, std::move(bitmap));
  }
}

}  // namespace tavoli::imageio
