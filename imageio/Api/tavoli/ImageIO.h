// Loading picture files for readBarcodes: JPEG, PNG, GIF, BMP, PNM/PAM, TIFF (every page), WebP
// and PDF (every page, rendered).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <vector>

#include "tavoli/Export.h"
#include "tavoli/ImageView.h"

namespace tavoli {

// A file could not be loaded. what() is "<file>: <reason>" ("scan.png: truncated PNG data"),
// or the reason alone for bytes from memory.
class TAVOLI_EXPORT ImageLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImageLoadOptions {
  // Pictures (and pages) with more pixels are refused before anything is allocated for them.
  std::int64_t maxPixels = 100'000'000;
  // Larger files are refused before they are read.
  std::int64_t maxFileBytes = std::int64_t{1} << 30;
  // Resolution at which PDF pages are rendered, in dots per inch (1 to 2400).
  int dpi = 300;
  // Files that declare more pages (TIFF, PDF) are refused before any page is decoded.
  int maxPages = 1000;
};

// A decoded picture (one page of a file) that owns its pixels: rows top to bottom of blue,
// green, red bytes, packed. Translucent pictures have been laid over white.
struct Image {
  int width = 0;
  int height = 0;
  // The page of the file it came from, from 1.
  int page = 1;
  std::vector<std::uint8_t> pixels;

  // The pixels as readBarcodes takes them; valid while this Image lives and is not changed.
  [[nodiscard]] ImageView view() const {
    return ImageView(pixels.data(), width, height, PixelFormat::BGR);
  }
};

// The first page of the picture file at `path`, its format judged by content (never by name).
// Throws ImageLoadError when the file is missing, unreadable, not a picture, damaged or larger
// than `options` allow.
[[nodiscard]] TAVOLI_EXPORT Image loadImage(const std::filesystem::path& path,
                                            const ImageLoadOptions& options = {});

// As loadImage, from a whole file already in memory.
[[nodiscard]] TAVOLI_EXPORT Image decodeImage(std::span<const std::uint8_t> bytes,
                                              const ImageLoadOptions& options = {});

// Hands every page of the file at `path` to `visit`, in order, one page in memory at a time
// (single pictures have one page). Throws ImageLoadError as loadImage, also after earlier pages
// were visited; exceptions from `visit` pass through.
TAVOLI_EXPORT void forEachPage(const std::filesystem::path& path,
                               const std::function<void(const Image&)>& visit,
                               const ImageLoadOptions& options = {});

}  // namespace tavoli
