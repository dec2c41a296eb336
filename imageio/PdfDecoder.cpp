/*
 * Turns a PDF in memory into bitmaps by driving the renderer module through its function table.
 * After the resolution, byte count and page count are checked, each page is measured, checked
 * against the limits and rendered; the renderer calls back into keepPage, which copies the rows
 * into a bitmap that then moves to the caller's sink. Pages go out one at a time, so a failure on
 * a later page comes after earlier ones were delivered.
 */
#include "imageio/PdfDecoder.h"

#include <climits>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "imageio/Pdf/RendererModule.h"
#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

constexpr int kMaxDpi = 2400;

// Closes the document however the reading ends.
struct DocumentCloser {
  const TavoliPdfRenderer* renderer;

  void operator()(TavoliPdfDocument* document) const noexcept { renderer->close(document); }
};

// What a page's sink copies the rendered rows into; an error is kept to be thrown once the
// renderer has returned, never through it.
struct RenderedPage {
  const LoadOptions* options;
  Platform::TBitmap bitmap;
  std::exception_ptr failure;
};

void keepPage(void* context, const std::uint8_t* pixels, int width, int height, int bytesPerRow) {
  auto& page = *static_cast<RenderedPage*>(context);
  try {
    // The renderer's own rounding may differ from the estimate by a pixel.
    checkPictureSize(width, height, *page.options);
    page.bitmap = makeBitmap(width, height);
    const auto rowBytes = page.bitmap.rowStride();
    for (int y = 0; y < height; ++y) {
      // Source rows lie bytesPerRow apart, which may differ from the bitmap's stride. The offset
      // is widened first: 30000 rows of 90000 bytes make 2.7 billion, too much for a 32-bit int.
      std::memcpy(page.bitmap.ScanLine(y).data(),
                  pixels + static_cast<std::ptrdiff_t>(y) * bytesPerRow, rowBytes);
    }
  } catch (...) {
    page.failure = std::current_exception();
  }
}

}  // namespace

void decodePdf(std::span<const std::uint8_t> bytes, const LoadOptions& options, bool firstPageOnly,
               const PageSink& sink) {
  if (options.dpi < 1 || options.dpi > kMaxDpi) {
    throw EImageLoadError("PDF resolution of " + std::to_string(options.dpi) +
                          " dpi is outside 1 to " + std::to_string(kMaxDpi) + " dpi");
  }
  // The size is passed to open as an int, so a larger one would not survive the cast below.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    throw EImageLoadError("PDF of more than " + std::to_string(INT_MAX) + " bytes");
  }
  // Declared before the document so that it is destroyed after it: closing the document still
  // calls through the module's table.
  const TPdfRendererModule module;
  const TavoliPdfRenderer& renderer = module.renderer();
  // Starts as invalid, so a failed open that leaves it untouched is reported as invalid data.
  int status = kTavoliPdfInvalid;
  // The renderer reads the bytes in place; they outlive the document.
  const std::unique_ptr<TavoliPdfDocument, DocumentCloser> document(
      renderer.open(bytes.data(), static_cast<int>(bytes.size()), &status),
      DocumentCloser{&renderer});
  if (!document) {
    throw EImageLoadError(status == kTavoliPdfEncrypted ? "encrypted PDF" : "invalid PDF data");
  }
  const int pages = renderer.pageCount(document.get());
  if (pages < 1) {
    throw EImageLoadError("PDF without pages");
  }
  if (!firstPageOnly && pages > options.maxPages) {
    throw EImageLoadError("PDF of " + std::to_string(pages) + " pages exceeds the limit of " +
                          std::to_string(options.maxPages) + " pages");
  }

  const int lastPage = firstPageOnly ? 1 : pages;
  for (int index = 0; index < lastPage; ++index) {
    const int number = index + 1;
    const std::string cannotRender = "cannot render PDF page " + std::to_string(number);
    std::int64_t width = 0;
    std::int64_t height = 0;
    if (renderer.pageSize(document.get(), index, options.dpi, &width, &height) == 0) {
      throw EImageLoadError(cannotRender);
    }
    checkPictureSize(width, height, options);
    // Fresh for each page, so neither a bitmap nor an error carries over from the previous one.
    RenderedPage page{&options, {}, nullptr};
    if (renderer.render(document.get(), index, options.dpi, keepPage, &page) == 0) {
      throw EImageLoadError(cannotRender);
    }
    // Looked at only when render reports success; otherwise the numbered page error above wins
    // over a stored one.
    if (page.failure) {
      std::rethrow_exception(page.failure);
    }
    sink(number, std::move(page.bitmap));
  }
}

}  // namespace tavoli::imageio
