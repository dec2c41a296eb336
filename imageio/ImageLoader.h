// Picture loading for the CLI and the window: JPEG, PNG, GIF, BMP, PNM/PAM, TIFF, WebP and PDF
// files to 24-bit bitmaps, so that both front ends hand the engine identical pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Platform/Bitmap.h"

namespace tavoli::imageio {

// A picture could not be loaded. reason() says what is wrong in words a user understands
// ("truncated PNG data"); file() names the file, empty when the bytes came from memory.
// what() is "<file>: <reason>", or the reason alone when there is no file name. Copies share
// their texts, so copying never throws.
class EImageLoadError : public std::runtime_error {
 public:
  explicit EImageLoadError(std::string reason, std::string file = {});

  [[nodiscard]] const std::string& reason() const noexcept;

  [[nodiscard]] const std::string& file() const noexcept;

 private:
  struct Texts {
    std::string reason;
    std::string file;
  };

  std::shared_ptr<const Texts> FTexts;
};

// Largest input accepted by default: far above any real photograph, far below what would strain
// the machine when read whole into memory.
inline constexpr std::int64_t kDefaultMaxFileBytes = std::int64_t{1} << 30;

struct LoadOptions {
  // Largest picture accepted, in pixels; checked against the declared size before anything is
  // allocated. Sides above Platform::kMaxPictureSide are refused whatever this says.
  std::int64_t maxPixels = Platform::kDefaultMaxPixels;
  // Largest file or stream read, in bytes (only loadImageFile and readImageStream read).
  std::int64_t maxFileBytes = kDefaultMaxFileBytes;
  // Resolution at which PDF pages are rendered, in dots per inch.
  int dpi = 300;
  // Files that declare more pages (TIFF directories, PDF pages) are refused before any is read.
  int maxPages = 1000;
};

enum class ImageFormat : std::uint8_t { Unknown, Jpeg, Png, Gif, Bmp, Pnm, Pam, Tiff, WebP, Pdf };

// The format the bytes start like, judged by magic numbers only (never by a file name).
// Unknown when none matches. PNM means the netpbm formats P1 to P6, PAM P7.
[[nodiscard]] ImageFormat sniffFormat(std::span<const std::uint8_t> bytes) noexcept;

// Receives the pages of a file one at a time, numbered from 1, and may keep the bitmap.
using PageSink = std::function<void(int page, Platform::TBitmap&& bitmap)>;

// Decodes the first page of a picture file held in memory. JPEG pictures are turned upright as
// their Exif orientation says; transparent pixels are laid over white. Throws EImageLoadError (with
// an empty file name) for unknown, malformed or truncated data, for pictures larger than options
// allow and when the picture does not fit in memory; nothing else escapes, but for std::bad_alloc
// when not even the error's text fits.
[[nodiscard]] Platform::TBitmap decodeImage(std::span<const std::uint8_t> bytes,
                                            const LoadOptions& options = {});

// Decodes every page of a picture file held in memory (one for the formats without pages) and
// hands each to `sink` in order; only the page being handed over is held, whatever the file's
// length. Throws as decodeImage, also after earlier pages were handed over (a damaged later
// page), and when the file declares more than options.maxPages pages (before the first).
// Exceptions thrown by `sink` pass through.
void decodeImagePages(std::span<const std::uint8_t> bytes, const LoadOptions& options,
                      const PageSink& sink);

// Reads and decodes a picture file. Throws EImageLoadError naming `path` when the file is
// missing, unreadable, larger than options.maxFileBytes, too large for memory or not a picture
// decodeImage accepts; as decodeImage, nothing else escapes but std::bad_alloc for the text.
[[nodiscard]] Platform::TBitmap loadImageFile(const std::filesystem::path& path,
                                              const LoadOptions& options = {});

// Reads a picture file and hands every page to `sink`, as decodeImagePages; errors name `path`.
void loadImageFilePages(const std::filesystem::path& path, const LoadOptions& options,
                        const PageSink& sink);

// Reads `in` to its end and decodes it, as loadImageFile does for a file; `name` stands for the
// file name in errors ("-" for standard input, say). Throws as loadImageFile does, plus
// std::ios_base::failure when the caller has turned on exceptions in `in`.
[[nodiscard]] Platform::TBitmap readImageStream(std::istream& in, std::string_view name,
                                                const LoadOptions& options = {});

// Reads `in` to its end and hands every page to `sink`, as decodeImagePages.
void readImageStreamPages(std::istream& in, std::string_view name, const LoadOptions& options,
                          const PageSink& sink);

}  // namespace tavoli::imageio
