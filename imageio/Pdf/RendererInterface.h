// The plain C interface between the picture loaders and the PDF renderer module. Poppler and the
// libraries it pulls in (fonts, colour management, NSS) cost every process more to load than most
// pictures cost to scan, so they live in a module opened only when a PDF is read; C types keep
// the boundary free of C++ ABI and exceptions.
#pragma once

#include <cstdint>

extern "C" {

// Bumped whenever a member below changes; a module of another version is refused.
inline constexpr int kTavoliPdfRendererVersion = 1;

enum TavoliPdfOpenStatus : int {
  kTavoliPdfOpened = 0,
  kTavoliPdfInvalid = 1,
  kTavoliPdfEncrypted = 2,
};

struct TavoliPdfDocument;

// Receives a rendered page: `height` rows of `width` blue, green, red pixels, `bytesPerRow`
// apart, valid only during the call. Must not throw.
using TavoliPdfPageSink = void (*)(void* context, const std::uint8_t* pixels, int width, int height,
                                   int bytesPerRow);

struct TavoliPdfRenderer {
  int version;
  // The document over `size` bytes that must outlive it; nullptr with `status` set when the
  // bytes are no PDF or it is encrypted.
  TavoliPdfDocument* (*open)(const std::uint8_t* bytes, int size, int* status);
  void (*close)(TavoliPdfDocument* document);
  int (*pageCount)(const TavoliPdfDocument* document);
  // The page's size in pixels at `dpi` as the renderer rounds it, turned as the page says; 0
  // when the page cannot be made, 1 otherwise.
  int (*pageSize)(TavoliPdfDocument* document, int index, int dpi, std::int64_t* width,
                  std::int64_t* height);
  // Renders page `index` (from 0) at `dpi` and hands it to `sink`; 0 when it cannot.
  int (*render)(TavoliPdfDocument* document, int index, int dpi, TavoliPdfPageSink sink,
                void* context);
};

// The module's one exported symbol.
using TavoliPdfRendererEntry = const TavoliPdfRenderer* (*)();
inline constexpr const char* kTavoliPdfRendererEntry = "tavoli_pdf_renderer";

}  // extern "C"
