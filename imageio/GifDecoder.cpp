/*
 * Decodes the first frame of a GIF held in memory through giflib, which pulls its bytes from a
 * GifSource by way of readData. decodeGif opens the file, checks the screen size, lets
 * findFirstFrame advance to the picture, and paints the frame's lines over a background-coloured
 * screen. giflib reads strictly forward, so these steps cannot be reordered. Failing giflib calls
 * end in throwGifError, which uses the note kept in GifSource to tell truncated data from invalid
 * data.
 */
#include "imageio/GifDecoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gif_lib.h>

#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

struct GifSource {
  std::span<const std::uint8_t> bytes;
  std::size_t offset = 0;
  // giflib reports running out of data under several codes (a missing screen descriptor, say),
  // so the reader keeps its own note.
  bool ranShort = false;
};

// The read callback given to DGifOpen. It copies what is left when less than `length` remains, and
// the short count tells giflib that the data ended.
int readData(GifFileType* gif, GifByteType* out, int length) {
  auto& source = *static_cast<GifSource*>(gif->UserData);
  const std::size_t wanted = length > 0 ? static_cast<std::size_t>(length) : 0;
  // The offset never passes the end, because it grows only by the count copied, so this
  // subtraction cannot wrap.
  const std::size_t count = std::min(wanted, source.bytes.size() - source.offset);
  source.ranShort = source.ranShort || count < wanted;
  if (count > 0) {
    std::memcpy(out, source.bytes.data() + source.offset, count);
  }
  source.offset += count;
  return static_cast<int>(count);
}

struct GifCloser {
  void operator()(GifFileType* gif) const noexcept {
    // giflib wants somewhere to put a close error; it is dropped, since a deleter has no way to
    // report it.
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// The note of a short read is looked at before giflib's code, so data that ran out is reported as
// truncated whatever code came with it.
[[noreturn]] void throwGifError(int error, const GifSource& source) {
  if (source.ranShort || error == D_GIF_ERR_READ_FAILED || error == D_GIF_ERR_EOF_TOO_SOON) {
    throw EImageLoadError("truncated GIF data");
  }
  const char* message = GifErrorString(error);
  throw EImageLoadError(std::string("invalid GIF data: ") +
                        (message != nullptr ? message : "error " + std::to_string(error)));
}

void check(const GifFile& gif, int status) {
  if (status == GIF_ERROR) {
    throwGifError(gif->Error, *static_cast<const GifSource*>(gif->UserData));
  }
}

// Skips extensions up to the first image descriptor and returns the transparent colour index
// its graphic control extension names, or -1.
int findFirstFrame(const GifFile& gif) {
  // Each graphic control extension met before the frame overwrites this, so the last one counts.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    check(gif, DGifGetRecordType(gif.get(), &record));
    if (record == IMAGE_DESC_RECORD_TYPE) {
      check(gif, DGifGetImageDesc(gif.get()));
      return transparent;
    }
    if (record == TERMINATE_RECORD_TYPE) {
      throw EImageLoadError("GIF data holds no picture");
    }
    if (record != EXTENSION_RECORD_TYPE) {
      throw EImageLoadError("invalid GIF data: unknown record");
    }
    int code = 0;
    GifByteType* block = nullptr;
    check(gif, DGifGetExtension(gif.get(), &code, &block));
    if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr) {
      // The first byte of a block is its length.
      GraphicsControlBlock control{};
      // If the block cannot be parsed, the value found so far is kept.
      if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) {
        transparent = control.TransparentColor;
      }
    }
    // An extension is a chain of blocks ended by a null pointer. It has to be read to its end
    // before the next record can be.
    while (block != nullptr) {
      check(gif, DGifGetExtensionNext(gif.get(), &block));
    }
  }
}

void setPixel(std::uint8_t* bgr, const GifColorType& colour) noexcept {
  bgr[0] = colour.Blue;
  bgr[1] = colour.Green;
  bgr[2] = colour.Red;
}

}  // namespace

Platform::TBitmap decodeGif(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  // Declared before the GifFile so that it is destroyed after it; giflib holds a pointer to it as
  // UserData.
  GifSource source{bytes};
  int openError = 0;
  const GifFile gif(DGifOpen(&source, readData, &openError));
  if (!gif) {
    throwGifError(openError, source);
  }
  const std::int64_t screenWidth = gif->SWidth;
  const std::int64_t screenHeight = gif->SHeight;
  checkPictureSize(screenWidth, screenHeight, options);

  // Fills in gif->Image and leaves the decoder at the first line of pixel data, which the
  // DGifGetLine calls below rely on.
  const int transparent = findFirstFrame(gif);
  const GifImageDesc& frame = gif->Image;
  // A frame without area is let through: the result is then a screen of background colour.
  if (std::int64_t{frame.Width} * frame.Height > 0) {
    checkPictureSize(frame.Width, frame.Height, options);
  }
  // The frame's own colour table takes precedence over the global one.
  const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
  if (colours == nullptr) {
    throw EImageLoadError("GIF picture has no colour table");
  }
  constexpr GifColorType kWhite{255, 255, 255};
  const ColorMapObject* screenColours = gif->SColorMap;
  const GifColorType background = screenColours != nullptr && gif->SBackGroundColor >= 0 &&
                                          gif->SBackGroundColor < screenColours->ColorCount
                                      ? screenColours->Colors[gif->SBackGroundColor]
                                      : kWhite;
  // Every index a line can hold, resolved once: the transparent one to white, those beyond the
  // colour table to the background.
  std::array<GifColorType, 256> palette{};
  for (int index = 0; index < 256; ++index) {
    // Transparency is tested first, so a transparent index beyond the colour table still becomes
    // white.
    palette[static_cast<std::size_t>(index)] = index == transparent ? kWhite
                                               : index < colours->ColorCount
                                                   ? colours->Colors[index]
                                                   : background;
  }

  Platform::TBitmap bitmap = makeBitmap(screenWidth, screenHeight);
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::span<std::uint8_t> row = bitmap.ScanLine(y);
    for (std::size_t x = 0; x < row.size(); x += 3) {
      setPixel(&row[x], background);
    }
  }
  // Rows arrive in file order; an interlaced frame sends every 8th row from row 0, then every
  // 8th from row 4, every 4th from row 2 and every 2nd from row 1.
  constexpr std::array<int, 4> kInterlacedStart{0, 4, 2, 1};
  constexpr std::array<int, 4> kInterlacedStep{8, 8, 4, 2};
  const int passes = frame.Interlace ? 4 : 1;
  // With a screen 100 wide, a frame 50 wide at column 80 shows 20 pixels; at column 120 the
  // difference is negative and is clamped to 0.
  const std::int64_t visibleWidth =
      std::clamp<std::int64_t>(screenWidth - frame.Left, 0, frame.Width);
  if (frame.Width <= 0 || frame.Height <= 0) {
    return bitmap;
  }
  // Holds a whole frame line, even if only part of it is visible, because giflib decodes full
  // lines.
  std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
  for (int pass = 0; pass < passes; ++pass) {
    const int start = frame.Interlace ? kInterlacedStart[static_cast<std::size_t>(pass)] : 0;
    const int step = frame.Interlace ? kInterlacedStep[static_cast<std::size_t>(pass)] : 1;
    for (int frameRow = start; frameRow < frame.Height; frameRow += step) {
      // Lines outside the screen are decoded as well, since the compressed data can only be read
      // in sequence.
      check(gif, DGifGetLine(gif.get(), line.data(), frame.Width));
      const std::int64_t y = std::int64_t{frame.Top} + frameRow;
      if (y >= screenHeight) {
        // Rows of a plain frame only go further down, so nothing visible is left to read.
        if (!frame.Interlace) {
          return bitmap;
        }
        // A later pass starts higher up again: on a 10-row screen row 12 is skipped, but row 2 of
        // a later pass is visible.
        continue;
      }
      // Must come before the subspan below, whose start would lie past the row's end for a frame
      // wholly to the right of the screen.
      if (visibleWidth == 0) {
        continue;
      }
      const std::span<std::uint8_t> target =
          bitmap.ScanLine(static_cast<int>(y)).subspan(3 * static_cast<std::size_t>(frame.Left));
      for (std::size_t x = 0; x < static_cast<std::size_t>(visibleWidth); ++x) {
        setPixel(&target[3 * x], palette[line[x]]);
      }
    }
  }
  return bitmap;
}

}  // namespace tavoli::imageio
