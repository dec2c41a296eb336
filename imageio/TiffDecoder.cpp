#include "imageio/TiffDecoder.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <tiffio.h>

#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

// Rows decoded per call: a band of 64 rows of the widest picture is 8 MB of libtiff raster.
constexpr std::uint32_t kBandRows = 64;
// No single libtiff allocation (a strip, a tile, a table) may exceed this: a header cannot make
// the library reserve gigabytes for data the file does not hold.
constexpr tmsize_t kMaxSingleAllocation = tmsize_t{256} << 20;

// The file as libtiff's client: reads from memory, never writes.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  toff_t position = 0;
  // libtiff's first error, kept for the exception thrown once control is back in C++.
  std::string error;
};

MemoryFile& fileOf(thandle_t handle) {
  return *static_cast<MemoryFile*>(handle);
}

tmsize_t readProc(thandle_t handle, void* buffer, tmsize_t size) {
  MemoryFile& file = fileOf(handle);
  if (size <= 0 || file.position >= file.bytes.size()) {
    return 0;
  }
  const auto count = static_cast<std::size_t>(
      std::min<toff_t>(static_cast<toff_t>(size), file.bytes.size() - file.position));
  std::memcpy(buffer, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t writeProc(thandle_t, void*, tmsize_t) {
  return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence) {
  MemoryFile& file = fileOf(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) {
    base = file.position;
  } else if (whence == SEEK_END) {
    base = file.bytes.size();
  }
  // An offset past the end is allowed (reads there give nothing); wrapping is not.
  if (offset > ~toff_t{0} - base) {
    return ~toff_t{0};
  }
  file.position = base + offset;
  return file.position;
}

int closeProc(thandle_t) {
  return 0;
}

toff_t sizeProc(thandle_t handle) {
  return fileOf(handle).bytes.size();
}

int mapProc(thandle_t, void**, toff_t*) {
  return 0;
}

void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list arguments) {
  auto& file = *static_cast<MemoryFile*>(user);
  if (file.error.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, arguments);
    file.error = text;
  }
  return 1;  // handled: libtiff's process-wide handler (stderr) stays silent
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* tiff) const noexcept { TIFFClose(tiff); }
};

struct OptionsFreer {
  void operator()(TIFFOpenOptions* options) const noexcept { TIFFOpenOptionsFree(options); }
};

struct RgbaImageEnd {
  void operator()(TIFFRGBAImage* image) const noexcept { TIFFRGBAImageEnd(image); }
};

[[noreturn]] void fail(const MemoryFile& file, const std::string& fallback) {
  if (file.error.empty()) {
    throw EImageLoadError(fallback);
  }
  // libtiff words a short file as a read error or an unexpected end.
  if (file.error.find("end of") != std::string::npos ||
      file.error.find("Read error") != std::string::npos) {
    throw EImageLoadError("truncated TIFF data");
  }
  throw EImageLoadError("invalid TIFF data: " + file.error);
}

// Decodes the current directory of `tiff` into a bitmap.
Platform::TBitmap decodePage(TIFF* tiff, MemoryFile& file, int page, const LoadOptions& options) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
      TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1) {
    fail(file, "invalid TIFF data: page " + std::to_string(page) + " has no size");
  }
  checkPictureSize(width, height, options);

  char why[1024] = {};
  if (TIFFRGBAImageOK(tiff, why) != 1) {
    throw EImageLoadError("unsupported TIFF page " + std::to_string(page) + ": " + why);
  }
  TIFFRGBAImage image{};
  if (TIFFRGBAImageBegin(&image, tiff, 1, why) != 1) {
    fail(file, "unsupported TIFF page " + std::to_string(page) + ": " + why);
  }
  const std::unique_ptr<TIFFRGBAImage, RgbaImageEnd> imageEnd(&image);
  image.req_orientation = ORIENTATION_TOPLEFT;

  Platform::TBitmap bitmap = makeBitmap(width, height);
  std::vector<std::uint32_t> band(std::size_t{width} * kBandRows);
  for (std::uint32_t top = 0; top < height; top += kBandRows) {
    const std::uint32_t rows = std::min(kBandRows, height - top);
    image.row_offset = static_cast<int>(top);
    image.col_offset = 0;
    if (TIFFRGBAImageGet(&image, band.data(), width, rows) != 1) {
      fail(file, "invalid TIFF data on page " + std::to_string(page));
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint32_t* source = band.data() + std::size_t{r} * width;
      std::uint8_t* target = bitmap.ScanLine(static_cast<int>(top + r)).data();
      for (std::uint32_t x = 0; x < width; ++x, target += 3) {
        const std::uint32_t abgr = source[x];
        const auto alpha = static_cast<std::uint8_t>(TIFFGetA(abgr));
        target[0] = overWhite(static_cast<std::uint8_t>(TIFFGetB(abgr)), alpha);
        target[1] = overWhite(static_cast<std::uint8_t>(TIFFGetG(abgr)), alpha);
        target[2] = overWhite(static_cast<std::uint8_t>(TIFFGetR(abgr)), alpha);
      }
    }
  }
  return bitmap;
}

bool isThumbnail(TIFF* tiff) {
  std::uint32_t subfileType = 0;
  return TIFFGetField(tiff, TIFFTAG_SUBFILETYPE, &subfileType) == 1 &&
         (subfileType & FILETYPE_REDUCEDIMAGE) != 0;
}

}  // namespace

void decodeTiff(std::span<const std::uint8_t> bytes, const LoadOptions& options, bool firstPageOnly,
                const PageSink& sink) {
  MemoryFile file{bytes, 0, {}};
  const std::unique_ptr<TIFFOpenOptions, OptionsFreer> openOptions(TIFFOpenOptionsAlloc());
  if (!openOptions) {
    throw EImageLoadError("not enough memory to decode the picture");
  }
  TIFFOpenOptionsSetMaxSingleMemAlloc(openOptions.get(), kMaxSingleAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(openOptions.get(), onError, &file);
  TIFFOpenOptionsSetWarningHandlerExtR(openOptions.get(), onWarning, &file);
  // "m": no memory mapping; the client reads from memory already.
  const std::unique_ptr<TIFF, TiffCloser> tiff(
      TIFFClientOpenExt("TIFF", "rm", &file, readProc, writeProc, seekProc, closeProc, sizeProc,
                        mapProc, unmapProc, openOptions.get()));
  if (!tiff) {
    fail(file, "invalid TIFF data");
  }

  if (!firstPageOnly) {
    // Counting walks the chain of directories only (libtiff refuses loops in it), so a file
    // that claims a million pages is refused before any is decoded.
    const auto pages = static_cast<std::int64_t>(TIFFNumberOfDirectories(tiff.get()));
    if (pages > options.maxPages) {
      throw EImageLoadError("TIFF of " + std::to_string(pages) + " pages exceeds the limit of " +
                            std::to_string(options.maxPages) + " pages");
    }
    file.error.clear();
  }
  for (int page = 1; page <= options.maxPages; ++page) {
    if (!isThumbnail(tiff.get()) || page == 1) {
      sink(page, decodePage(tiff.get(), file, page, options));
      if (firstPageOnly) {
        return;
      }
    }
    file.error.clear();
    if (TIFFReadDirectory(tiff.get()) != 1) {
      if (!file.error.empty()) {
        fail(file, "invalid TIFF data");
      }
      return;
    }
  }
}

}  // namespace tavoli::imageio
