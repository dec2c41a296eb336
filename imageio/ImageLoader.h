// Picture loading for the CLI and the window: JPEG, PNG, GIF, BMP and PNM files to a 24-bit
// bitmap, so that both front ends hand the engine identical pixels.
#pragma once

#include <cstdint>
#include <filesystem>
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
};

enum class ImageFormat : std::uint8_t { Unknown, Jpeg, Png, Gif, Bmp, Pnm };

// The format the bytes start like, judged by magic numbers only (never by a file name).
// Unknown when none matches. PNM means the netpbm formats P1 to P6.
[[nodiscard]] ImageFormat sniffFormat(std::span<const std::uint8_t> bytes) noexcept;

// Decodes a whole picture file held in memory. JPEG pictures are turned upright as their Exif
// orientation says; transparent pixels are laid over white. Throws EImageLoadError (with an
// empty file name) for unknown, malformed or truncated data, for pictures larger than
// options allow and when the picture does not fit in memory; nothing else escapes, but for
// std::bad_alloc when not even the error's text fits.
[[nodiscard]] Platform::TBitmap decodeImage(std::span<const std::uint8_t> bytes,
                                            const LoadOptions& options = {});

// Reads and decodes a picture file. Throws EImageLoadError naming `path` when the file is
// missing, unreadable, larger than options.maxFileBytes, too large for memory or not a picture
// decodeImage accepts; as decodeImage, nothing else escapes but std::bad_alloc for the text.
[[nodiscard]] Platform::TBitmap loadImageFile(const std::filesystem::path& path,
                                              const LoadOptions& options = {});

// Reads `in` to its end and decodes it, as loadImageFile does for a file; `name` stands for the
// file name in errors ("-" for standard input, say). Throws as loadImageFile does, plus
// std::ios_base::failure when the caller has turned on exceptions in `in`.
[[nodiscard]] Platform::TBitmap readImageStream(std::istream& in, std::string_view name,
                                                const LoadOptions& options = {});

}  // namespace tavoli::imageio
