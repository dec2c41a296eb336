/*
 * Loads pictures from files, streams or memory by reading the whole input first and then choosing
 * a decoder from its leading bytes. readFile and readStream share readAll, which enforces the byte
 * limit; decodePages then sends each decoded page to a PageSink. The single-picture functions are
 * the same path with a sink that keeps the first page. Errors start out as a bare reason, and
 * named() rethrows them with the file or input name attached.
 */
#include "imageio/ImageLoader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <istream>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "imageio/BmpDecoder.h"
#include "imageio/GifDecoder.h"
#include "imageio/JpegDecoder.h"
#include "imageio/PamDecoder.h"
#include "imageio/PdfDecoder.h"
#include "imageio/PngDecoder.h"
#include "imageio/PnmDecoder.h"
#include "imageio/TiffDecoder.h"
#include "imageio/WebpDecoder.h"

namespace tavoli::imageio {

namespace {

// Bytes asked for per read; it also bounds how far reading can run past the limit before the input
// is refused.
constexpr std::size_t kReadChunk = std::size_t{1} << 16;

// An empty file name means bytes from memory, so the reason stands alone, without a colon.
std::string joined(const std::string& reason, const std::string& file) {
  return file.empty() ? reason : file + ": " + reason;
}

// The prefix characters are cast to unsigned before comparing, because where char is signed a byte
// such as 0xFF would be negative and never match.
bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix) noexcept {
  return bytes.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), bytes.begin(),
                    [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

std::string limitText(std::int64_t maxFileBytes) {
  return "exceeds the limit of " + std::to_string(maxFileBytes) + " bytes";
}

// Appends the rest of `read`'s output to `bytes`, refusing more than `maxBytes` in all.
// `read(buffer, size)` returns the number of bytes it put into buffer, 0 at the end.
template <typename ReadFunction>
void readAll(std::vector<std::uint8_t>& bytes, std::int64_t maxBytes, ReadFunction read) {
  std::array<char, kReadChunk> chunk{};
  for (;;) {
    const std::size_t count = read(chunk.data(), chunk.size());
    if (count == 0) {
      return;
    }
    // Tested before the chunk is appended, so `bytes` never grows past the limit. With a limit of
    // 100000, one full chunk of 65536 fits and a second full one is refused.
    if (static_cast<std::int64_t>(bytes.size() + count) > maxBytes) {
      throw EImageLoadError("input " + limitText(maxBytes));
    }
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(count));
  }
}

struct FileCloser {
  void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

std::string systemMessage(int error) {
  return std::generic_category().message(error);
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path, std::int64_t maxBytes) {
  std::error_code status;
  // Directories are refused first, since some systems let fopen open them and fail only on
  // reading. The error code overload does not throw for a missing path, which is left for fopen to
  // report.
  if (std::filesystem::is_directory(path, status)) {
    throw EImageLoadError("is a directory");
  }
  // Cleared so that the message below cannot show an error left over from an earlier call.
  errno = 0;
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    throw EImageLoadError("cannot open file: " + systemMessage(errno));
  }
  std::vector<std::uint8_t> bytes;
  // A regular file states its size, so an oversized one is refused before reading it; pipes and
  // devices are read up to the limit.
  const std::uintmax_t size = std::filesystem::file_size(path, status);
  if (!status && std::filesystem::is_regular_file(path, status)) {
    // A negative limit counts as 0; cast directly to unsigned, it would turn into a huge one.
    if (size > static_cast<std::uintmax_t>(std::max<std::int64_t>(maxBytes, 0))) {
      throw EImageLoadError("file of " + std::to_string(size) + " bytes " + limitText(maxBytes));
    }
    // Only saves reallocations. readAll still applies the limit, so a file that grows in the
    // meantime stays bounded.
    bytes.reserve(static_cast<std::size_t>(size));
  }
  readAll(bytes, maxBytes, [&file](char* buffer, std::size_t capacity) {
    const std::size_t count = std::fread(buffer, 1, capacity, file.get());
    // fread returns 0 both at the end and on failure; ferror tells the two apart.
    if (count == 0 && std::ferror(file.get()) != 0) {
      throw EImageLoadError("cannot read file: " + systemMessage(errno));
    }
    return count;
  });
  return bytes;
}

}  // namespace

// The base class is initialised first, so joined() reads both strings before they are moved into
// the shared Texts. Copies of the exception share that block, so copying allocates no strings.
EImageLoadError::EImageLoadError(std::string reason, std::string file)
    : std::runtime_error(joined(reason, file)),
      FTexts(std::make_shared<const Texts>(Texts{std::move(reason), std::move(file)})) {}

const std::string& EImageLoadError::reason() const noexcept {
  return FTexts->reason;
}

const std::string& EImageLoadError::file() const noexcept {
  return FTexts->file;
}

// Compares leading bytes only, so a match does not mean that the rest of the file is sound; the
// decoders find that out.
ImageFormat sniffFormat(std::span<const std::uint8_t> bytes) noexcept {
  if (startsWith(bytes, "\xFF\xD8\xFF")) {
    return ImageFormat::Jpeg;
  }
  if (startsWith(bytes, "\x89PNG\r\n\x1A\n")) {
    return ImageFormat::Png;
  }
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) {
    return ImageFormat::Gif;
  }
  if (startsWith(bytes, "BM")) {
    return ImageFormat::Bmp;
  }
  // "P1" to "P7" followed by whitespace: the two letters alone would match plain text too.
  if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '7') {
    constexpr std::string_view kSpaces = " \t\n\r\v\f";
    if (kSpaces.find(static_cast<char>(bytes[2])) != std::string_view::npos) {
      return bytes[1] == '7' ? ImageFormat::Pam : ImageFormat::Pnm;
    }
  }
  // Classic TIFF and BigTIFF, in either byte order.
  // The magic numbers hold NUL bytes, so their lengths are spelt out.
  if (startsWith(bytes, std::string_view("II*\0", 4)) ||
      startsWith(bytes, std::string_view("MM\0*", 4)) ||
      startsWith(bytes, std::string_view("II+\0", 4)) ||
      startsWith(bytes, std::string_view("MM\0+", 4))) {
    return ImageFormat::Tiff;
  }
  // RIFF is a container for other media as well, so the form type at byte 8 must match too. The
  // size test comes before subspan(8), which needs at least that many bytes.
  if (startsWith(bytes, "RIFF") && bytes.size() >= 12 && startsWith(bytes.subspan(8), "WEBP")) {
    return ImageFormat::WebP;
  }
  if (startsWith(bytes, "%PDF-")) {
    return ImageFormat::Pdf;
  }
  return ImageFormat::Unknown;
}

namespace {

// Hands the pages of `bytes` to `sink`: the first one only when `firstPageOnly`.
void decodePages(std::span<const std::uint8_t> bytes, const LoadOptions& options,
                 bool firstPageOnly, const PageSink& sink) {
  if (bytes.empty()) {
    throw EImageLoadError("empty file");
  }
  try {
    // Formats with one picture call the sink here as page 1. TIFF and PDF get the sink and the
    // firstPageOnly flag, and number their own pages.
    switch (sniffFormat(bytes)) {
      case ImageFormat::Jpeg:
        return sink(1, decodeJpeg(bytes, options));
      case ImageFormat::Png:
        return sink(1, decodePng(bytes, options));
      case ImageFormat::Gif:
        return sink(1, decodeGif(bytes, options));
      case ImageFormat::Bmp:
        return sink(1, decodeBmp(bytes, options));
      case ImageFormat::Pnm:
        return sink(1, decodePnm(bytes, options));
      case ImageFormat::Pam:
        return sink(1, decodePam(bytes, options));
      case ImageFormat::WebP:
        return sink(1, decodeWebp(bytes, options));
      case ImageFormat::Tiff:
        return decodeTiff(bytes, options, firstPageOnly, sink);
      case ImageFormat::Pdf:
        return decodePdf(bytes, options, firstPageOnly, sink);
      // Leaves the switch for the throw at the end of the function.
      case ImageFormat::Unknown:
        break;
    }
  } catch (const std::bad_alloc&) {
    // A picture within the limits may still not fit the memory left.
    throw EImageLoadError("not enough memory to decode the picture");
  }
  throw EImageLoadError("not a JPEG, PNG, GIF, BMP, PNM, TIFF, WebP or PDF picture");
}

std::vector<std::uint8_t> readStream(std::istream& in, std::int64_t maxBytes) {
  std::vector<std::uint8_t> bytes;
  readAll(bytes, maxBytes, [&in](char* buffer, std::size_t capacity) {
    // A short last chunk sets the stream's fail and end flags, yet gcount still gives the bytes
    // read; the next call then gets 0 and ends readAll. Only bad() is therefore treated as an
    // error.
    in.read(buffer, static_cast<std::streamsize>(capacity));
    if (in.bad()) {
      throw EImageLoadError("cannot read input");
    }
    return static_cast<std::size_t>(in.gcount());
  });
  return bytes;
}

// Runs `load`, turning its errors into ones that name `name`.
template <typename Load>
void named(const std::string& name, const char* whatWasRead, Load load) {
  try {
    load();
  } catch (const EImageLoadError& error) {
    // Built from reason() rather than what(), so a name already joined to the message is not
    // repeated.
    throw EImageLoadError(error.reason(), name);
  } catch (const std::bad_alloc&) {
    // Covers memory running out while the input is gathered; decodePages reports the same failure
    // during decoding with its own message.
    throw EImageLoadError(std::string("not enough memory to read the ") + whatWasRead, name);
  }
}

}  // namespace

// The sink moves the page into `first`, so the pixels are not copied.
Platform::TBitmap decodeImage(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  Platform::TBitmap first;
  decodePages(bytes, options, true,
              [&first](int, Platform::TBitmap&& bitmap) { first = std::move(bitmap); });
  return first;
}

void decodeImagePages(std::span<const std::uint8_t> bytes, const LoadOptions& options,
                      const PageSink& sink) {
  decodePages(bytes, options, false, sink);
}

Platform::TBitmap loadImageFile(const std::filesystem::path& path, const LoadOptions& options) {
  Platform::TBitmap first;
  named(path.string(), "file",
        [&] { first = decodeImage(readFile(path, options.maxFileBytes), options); });
  return first;
}

// Pages go to the sink as they are decoded, so it may already have received some when an error is
// thrown.
void loadImageFilePages(const std::filesystem::path& path, const LoadOptions& options,
                        const PageSink& sink) {
  named(path.string(), "file",
        [&] { decodeImagePages(readFile(path, options.maxFileBytes), options, sink); });
}

// `name` serves only for error messages; if it is empty, they hold the reason alone. The stream is
// read to its end or to the byte limit, even though just the first page is returned.
Platform::TBitmap readImageStream(std::istream& in, std::string_view name,
                                  const LoadOptions& options) {
  Platform::TBitmap first;
  named(std::string(name), "input",
        [&] { first = decodeImage(readStream(in, options.maxFileBytes), options); });
  return first;
}

// The whole stream is read before the first page reaches the sink, so an oversized input is
// refused without any page being delivered.
void readImageStreamPages(std::istream& in, std::string_view name, const LoadOptions& options,
                          const PageSink& sink) {
  named(std::string(name), "input",
        [&] { decodeImagePages(readStream(in, options.maxFileBytes), options, sink); });
}

}  // namespace tavoli::imageio
