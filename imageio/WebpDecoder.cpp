/*
 * Turns the bytes of a still WebP picture into a 24-bit bitmap. The header is read first and
 * settles what is refused, how large the bitmap is and whether there is alpha, so no picture
 * memory is allocated before the size has passed the limits. libwebp then writes into memory
 * supplied here: the bitmap itself for an opaque picture, or a four-byte-per-pixel buffer that is
 * afterwards blended over white into the bitmap.
 */
#include "imageio/WebpDecoder.h"

#include <cstddef>
#include <memory>
#include <vector>

#include <webp/decode.h>

#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

// Statuses other than these two, a bitstream error for instance, all come out as invalid data.
[[noreturn]] void fail(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_NOT_ENOUGH_DATA:
      throw EImageLoadError("truncated WebP data");
    case VP8_STATUS_OUT_OF_MEMORY:
      throw EImageLoadError("not enough memory to decode the picture");
    default:
      throw EImageLoadError("invalid WebP data");
  }
}

// The buffer it is given is a member of a local config, so it releases what libwebp attached and
// must not delete the struct itself.
struct OutputFreer {
  void operator()(WebPDecBuffer* buffer) const noexcept { WebPFreeDecBuffer(buffer); }
};

}  // namespace

Platform::TBitmap decodeWebp(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  WebPDecoderConfig config;
  if (WebPInitDecoderConfig(&config) == 0) {
    throw EImageLoadError("invalid WebP data");
  }
  const VP8StatusCode featureStatus = WebPGetFeatures(bytes.data(), bytes.size(), &config.input);
  if (featureStatus != VP8_STATUS_OK) {
    fail(featureStatus);
  }
  if (config.input.has_animation != 0) {
    throw EImageLoadError("animated WebP is not supported");
  }
  checkPictureSize(config.input.width, config.input.height, options);
  Platform::TBitmap bitmap = makeBitmap(config.input.width, config.input.height);
  const bool hasAlpha = config.input.has_alpha != 0;
  // Opaque pictures decode straight into the bitmap; others into BGRA first, to lay them over
  // white.
  std::vector<std::uint8_t> withAlpha;
  config.output.is_external_memory = 1;
  if (hasAlpha) {
    // Three bytes a pixel become four: a 2 by 2 picture takes 12 bytes in the bitmap and 16 here.
    withAlpha.resize(bitmap.pixels().size() / 3 * 4);
    config.output.colorspace = MODE_BGRA;
    config.output.u.RGBA.rgba = withAlpha.data();
    config.output.u.RGBA.stride = bitmap.Width() * 4;
    config.output.u.RGBA.size = withAlpha.size();
  } else {
    config.output.colorspace = MODE_BGR;
    config.output.u.RGBA.rgba = bitmap.pixels().data();
    config.output.u.RGBA.stride = static_cast<int>(bitmap.rowStride());
    config.output.u.RGBA.size = bitmap.pixels().size();
  }
  // Freed even for external memory: the decoder may keep working buffers in it.
  const std::unique_ptr<WebPDecBuffer, OutputFreer> output(&config.output);
  const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
  if (status != VP8_STATUS_OK) {
    fail(status);
  }
  if (hasAlpha) {
    std::uint8_t* target = bitmap.pixels().data();
    const std::size_t pixels = withAlpha.size() / 4;
    // Stepping straight through both buffers relies on the bitmap's rows following each other
    // without padding.
    for (std::size_t i = 0; i < pixels; ++i, target += 3) {
      const std::uint8_t* source = withAlpha.data() + i * 4;
      target[0] = overWhite(source[0], source[3]);
      target[1] = overWhite(source[1], source[3]);
      target[2] = overWhite(source[2], source[3]);
    }
  }
  return bitmap;
}

}  // namespace tavoli::imageio
