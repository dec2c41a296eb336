/*
 * Bridges the public image API to the internal loaders: options are converted on the way in, each
 * decoded bitmap is copied into a public Image on the way out, and loader errors are rethrown as
 * ImageLoadError. Single pictures are numbered page 1.
 */
#include "tavoli/ImageIO.h"

#include <cstring>
#include <utility>

#include "imageio/ImageLoader.h"

namespace tavoli {

namespace {

// Copied field by field: an option added to the public struct has no effect until it is copied
// here.
imageio::LoadOptions loadOptionsOf(const ImageLoadOptions& options) {
  imageio::LoadOptions loadOptions;
  loadOptions.maxPixels = options.maxPixels;
  loadOptions.maxFileBytes = options.maxFileBytes;
  loadOptions.dpi = options.dpi;
  loadOptions.maxPages = options.maxPages;
  return loadOptions;
}

Image imageOf(int page, const Platform::TBitmap& bitmap) {
  Image image;
  image.width = bitmap.Width();
  image.height = bitmap.Height();
  image.page = page;
  image.pixels.assign(bitmap.pixels().begin(), bitmap.pixels().end());
  return image;
}

// The loaders' own error type stays inside the library; callers see the public one.
template <typename Load>
auto translated(Load load) {
  // Only EImageLoadError is translated; other exceptions, including those thrown by a caller's
  // `visit`, pass through unchanged.
  try {
    return load();
  } catch (const imageio::EImageLoadError& error) {
    throw ImageLoadError(error.what());
  }
}

}  // namespace

Image loadImage(const std::filesystem::path& path, const ImageLoadOptions& options) {
  return translated(
      [&] { return imageOf(1, imageio::loadImageFile(path, loadOptionsOf(options))); });
}

Image decodeImage(std::span<const std::uint8_t> bytes, const ImageLoadOptions& options) {
  return translated(
      [&] { return imageOf(1, imageio::decodeImage(bytes, loadOptionsOf(options))); });
}

void forEachPage(const std::filesystem::path& path, const std::function<void(const Image&)>& visit,
                 const ImageLoadOptions& options) {
  translated([&] {
    imageio::loadImageFilePages(
        path, loadOptionsOf(options),
        [&visit](int page, Platform::TBitmap&& bitmap) { visit(imageOf(page, bitmap)); });
  });
}

}  // namespace tavoli
