// The PDF renderer module: poppler behind the C interface. Nothing here throws across it.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include "imageio/Pdf/RendererInterface.h"

// The handle callers hold without seeing inside. It owns the poppler document but not the bytes
// beneath, which have to stay in place until close.
struct TavoliPdfDocument {
  std::unique_ptr<poppler::document> document;
};

namespace {

void ignorePopplerMessage(const std::string&, void*) {}

// Pixels along a side of `points` (1/72 inch) at `dpi`, as the renderer rounds them.
std::int64_t pixelsOf(double points, int dpi) {
  const double pixels = std::ceil(points * dpi / 72.0);
  // NaN fails the comparisons and gives -1, as do negative and huge sizes, so the cast stays in
  // range. A side of 595 points at 300 dpi is 2479.17 pixels, rounded up to 2480.
  return pixels >= 0.0 && pixels < 1e12 ? static_cast<std::int64_t>(pixels) : std::int64_t{-1};
}

TavoliPdfDocument* open(const std::uint8_t* bytes, int size, int* status) noexcept {
  try {
    // Poppler reports every syntax problem of a damaged document on stderr unless told
    // otherwise, and only process-wide; done once, the first time a PDF is opened.
    static const bool silenced = [] {
      poppler::set_debug_error_function(ignorePopplerMessage, nullptr);
      return true;
    }();
    static_cast<void>(silenced);
    // Poppler reads the bytes in place.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(bytes), size));
    if (!document) {
      *status = kTavoliPdfInvalid;
      return nullptr;
    }
    if (document->is_locked()) {
      *status = kTavoliPdfEncrypted;
      return nullptr;
    }
    *status = kTavoliPdfOpened;
    // Ownership passes to the caller, who gives it back through close. If the allocation throws,
    // the catch block replaces the status already set.
    return std::make_unique<TavoliPdfDocument>(TavoliPdfDocument{std::move(document)}).release();
  } catch (...) {
    *status = kTavoliPdfInvalid;
    return nullptr;
  }
}

void close(TavoliPdfDocument* document) noexcept {
  const std::unique_ptr<TavoliPdfDocument> owned(document);
}

int pageCount(const TavoliPdfDocument* document) noexcept {
  return document->document->pages();
}

// Returns 1 even when pixelsOf gave -1 for a side, so callers have to check the sizes too.
int pageSize(TavoliPdfDocument* document, int index, int dpi, std::int64_t* width,
             std::int64_t* height) noexcept {
  try {
    const std::unique_ptr<poppler::page> page(document->document->create_page(index));
    if (!page) {
      return 0;
    }
    const poppler::rectf box = page->page_rect();
    *width = pixelsOf(box.width(), dpi);
    *height = pixelsOf(box.height(), dpi);
    const poppler::page::orientation_enum turn = page->orientation();
    // The box does not include the page's rotation, so a quarter turn swaps the sides: 612 by 792
    // becomes 792 by 612.
    if (turn == poppler::page::landscape || turn == poppler::page::seascape) {
      std::swap(*width, *height);
    }
    return 1;
  } catch (...) {
    return 0;
  }
}

int render(TavoliPdfDocument* document, int index, int dpi, TavoliPdfPageSink sink,
           void* context) noexcept {
  try {
    const std::unique_ptr<poppler::page> page(document->document->create_page(index));
    if (!page) {
      return 0;
    }
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_bgr24);
    renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
    const poppler::image image = renderer.render_page(page.get(), dpi, dpi);
    // The sink is promised blue, green, red pixels, so any other result counts as a failed render
    // and the sink is not called.
    if (!image.is_valid() || image.format() != poppler::image::format_bgr24 || image.width() < 1 ||
        image.height() < 1) {
      return 0;
    }
    // The pixels belong to the local image and go with it on return, so the sink has to copy what
    // it keeps.
    sink(context, reinterpret_cast<const std::uint8_t*>(image.const_data()), image.width(),
         image.height(), image.bytes_per_row());
    return 1;
  } catch (...) {
    return 0;
  }
}

// Filled by position, so the order has to match the members of TavoliPdfRenderer.
constexpr TavoliPdfRenderer kRenderer{
    kTavoliPdfRendererVersion, open, close, pageCount, pageSize, render};

}  // namespace

// C linkage keeps the name unmangled, so that it can be looked up as kTavoliPdfRendererEntry
// spells it. The table is static and stays valid while the module is loaded.
extern "C" __attribute__((visibility("default"))) const TavoliPdfRenderer* tavoli_pdf_renderer() {
  return &kRenderer;
}
