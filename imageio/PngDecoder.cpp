#include "imageio/PngDecoder.h"

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <png.h>

#include "imageio/ByteReading.h"
#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

// zlib's deflate turns at best 258 bytes into two bits, so no compressed stream is more than
// 1032 times smaller than what it holds.
constexpr std::int64_t kMaxDeflateRatio = 1032;
// Text, profile and other ancillary chunks are never needed; this caps what libpng holds of one.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;

// What libpng's callbacks need, in plain C data: libpng leaves a failing call by longjmp, which
// must not skip any C++ destructor.
struct PngSession {
  png_structp png;
  png_infop info;
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
  bool truncated;
  int passes;
  char message[256];
};

PngSession& sessionOf(png_structp png) noexcept {
  return *static_cast<PngSession*>(png_get_error_ptr(png));
}

// libpng's default handler would print the message to stderr before jumping.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
  std::snprintf(sessionOf(png).message, sizeof(PngSession::message), "%s", message);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readData(png_structp png, png_bytep out, std::size_t length) {
  PngSession& session = sessionOf(png);
  if (session.size - session.offset < length) {
    session.truncated = true;
    png_error(png, "truncated");
  }
  std::memcpy(out, session.data + session.offset, length);
  session.offset += length;
}

// Reads the header and asks libpng for 8-bit blue, green, red, alpha rows whatever the file
// holds. Only trivially destructible locals live here.
bool readHeader(PngSession* session) {
  png_structp png = session->png;
  png_infop info = session->info;
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  png_set_read_fn(png, session, readData);
  png_set_user_limits(png, static_cast<png_uint_32>(Platform::kMaxPictureSide),
                      static_cast<png_uint_32>(Platform::kMaxPictureSide));
  png_set_chunk_malloc_max(png, kMaxChunkBytes);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_scale_16(png);
  const png_byte colourType = png_get_color_type(png, info);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_bgr(png);
  // Adds an opaque alpha channel only to rows that have none after expansion.
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  session->passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

void compositeRow(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t width) noexcept {
  for (std::size_t x = 0; x < width; ++x, bgra += 4, bgr += 3) {
    bgr[0] = overWhite(bgra[0], bgra[3]);
    bgr[1] = overWhite(bgra[1], bgra[3]);
    bgr[2] = overWhite(bgra[2], bgra[3]);
  }
}

// Decodes into `bgra`, which holds one row for a plain file and the whole picture for an
// interlaced one (later passes fill in earlier rows), and lays every row over white into
// `bgr`.
bool readPixels(PngSession* session, std::uint8_t* bgra, std::uint8_t* bgr, std::size_t width,
                std::size_t height) {
  png_structp png = session->png;
  if (setjmp(png_jmpbuf(png)) != 0) {
    return false;
  }
  const std::size_t bgraStride = 4 * width;
  const std::size_t bgrStride = 3 * width;
  if (session->passes == 1) {
    for (std::size_t y = 0; y < height; ++y) {
      png_read_row(png, bgra, nullptr);
      compositeRow(bgra, bgr + y * bgrStride, width);
    }
    return true;
  }
  for (int pass = 0; pass < session->passes; ++pass) {
    for (std::size_t y = 0; y < height; ++y) {
      png_read_row(png, bgra + y * bgraStride, nullptr);
    }
  }
  for (std::size_t y = 0; y < height; ++y) {
    compositeRow(bgra + y * bgraStride, bgr + y * bgrStride, width);
  }
  return true;
}

class SessionGuard {
 public:
  explicit SessionGuard(PngSession& session) : FSession(session) {}

  ~SessionGuard() { png_destroy_read_struct(&FSession.png, &FSession.info, nullptr); }

  SessionGuard(const SessionGuard&) = delete;
  SessionGuard& operator=(const SessionGuard&) = delete;

 private:
  PngSession& FSession;
};

[[noreturn]] void throwFailure(const PngSession& session) {
  if (session.truncated) {
    throw EImageLoadError("truncated PNG data");
  }
  throw EImageLoadError(std::string("invalid PNG data: ") + session.message);
}

// Bits per pixel of a valid IHDR colour type and bit depth, or nullopt (libpng will complain).
std::optional<std::int64_t> bitsPerPixel(std::uint32_t colourType, std::uint32_t depth) {
  constexpr int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  if (colourType >= std::size(kChannels) || kChannels[colourType] == 0 || depth == 0 ||
      depth > 16) {
    return std::nullopt;
  }
  return std::int64_t{kChannels[colourType]} * depth;
}

// Refuses, before libpng allocates anything, a declared size beyond the limits and a file too
// short for its declared pixels.
void checkDeclaredSize(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  // Signature (8), IHDR length (4), "IHDR" (4), width, height, bit depth, colour type.
  constexpr std::uint8_t kIhdr[] = {'I', 'H', 'D', 'R'};
  if (bytes.size() < 26 || std::memcmp(bytes.data() + 12, kIhdr, sizeof kIhdr) != 0) {
    return;
  }
  const std::int64_t width = *readBe32(bytes, 16);
  const std::int64_t height = *readBe32(bytes, 20);
  checkPictureSize(width, height, options);
  if (const std::optional<std::int64_t> bits = bitsPerPixel(bytes[25], bytes[24])) {
    const std::int64_t leastRawBytes = width * height / 8 * *bits;
    if (leastRawBytes / kMaxDeflateRatio > static_cast<std::int64_t>(bytes.size())) {
      throw EImageLoadError("truncated PNG data");
    }
  }
}

}  // namespace

Platform::TBitmap decodePng(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  checkDeclaredSize(bytes, options);
  PngSession session{};
  session.data = bytes.data();
  session.size = bytes.size();
  const SessionGuard guard(session);
  session.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &session, onError, onWarning);
  if (session.png != nullptr) {
    session.info = png_create_info_struct(session.png);
  }
  if (session.info == nullptr) {
    throw EImageLoadError("not enough memory to start the PNG decoder");
  }
  if (!readHeader(&session)) {
    throwFailure(session);
  }
  const std::int64_t width = png_get_image_width(session.png, session.info);
  const std::int64_t height = png_get_image_height(session.png, session.info);
  checkPictureSize(width, height, options);
  if (png_get_rowbytes(session.png, session.info) != static_cast<std::size_t>(width) * 4) {
    throw EImageLoadError("invalid PNG data: unexpected row layout");
  }
  Platform::TBitmap bitmap = makeBitmap(width, height);
  const auto pixelWidth = static_cast<std::size_t>(width);
  const auto pixelHeight = static_cast<std::size_t>(height);
  std::vector<std::uint8_t> bgra(4 * pixelWidth * (session.passes == 1 ? 1 : pixelHeight));
  if (!readPixels(&session, bgra.data(), bitmap.pixels().data(), pixelWidth, pixelHeight)) {
    throwFailure(session);
  }
  return bitmap;
}

}  // namespace tavoli::imageio
