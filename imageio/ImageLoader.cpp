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
#include "imageio/PngDecoder.h"
#include "imageio/PnmDecoder.h"

namespace tavoli::imageio {

namespace {

constexpr std::size_t kReadChunk = std::size_t{1} << 16;

std::string joined(const std::string& reason, const std::string& file) {
  return file.empty() ? reason : file + ": " + reason;
}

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
  if (std::filesystem::is_directory(path, status)) {
    throw EImageLoadError("is a directory");
  }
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
    if (size > static_cast<std::uintmax_t>(std::max<std::int64_t>(maxBytes, 0))) {
      throw EImageLoadError("file of " + std::to_string(size) + " bytes " + limitText(maxBytes));
    }
    bytes.reserve(static_cast<std::size_t>(size));
  }
  readAll(bytes, maxBytes, [&file](char* buffer, std::size_t capacity) {
    const std::size_t count = std::fread(buffer, 1, capacity, file.get());
    if (count == 0 && std::ferror(file.get()) != 0) {
      throw EImageLoadError("cannot read file: " + systemMessage(errno));
    }
    return count;
  });
  return bytes;
}

}  // namespace

EImageLoadError::EImageLoadError(std::string reason, std::string file)
    : std::runtime_error(joined(reason, file)),
      FTexts(std::make_shared<const Texts>(Texts{std::move(reason), std::move(file)})) {}

const std::string& EImageLoadError::reason() const noexcept {
  return FTexts->reason;
}

const std::string& EImageLoadError::file() const noexcept {
  return FTexts->file;
}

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
  // "P1" to "P6" followed by whitespace: the two letters alone would match plain text too.
  if (bytes.size() >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6') {
    constexpr std::string_view kSpaces = " \t\n\r\v\f";
    if (kSpaces.find(static_cast<char>(bytes[2])) != std::string_view::npos) {
      return ImageFormat::Pnm;
    }
  }
  return ImageFormat::Unknown;
}

Platform::TBitmap decodeImage(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  if (bytes.empty()) {
    throw EImageLoadError("empty file");
  }
  try {
    switch (sniffFormat(bytes)) {
      case ImageFormat::Jpeg:
        return decodeJpeg(bytes, options);
      case ImageFormat::Png:
        return decodePng(bytes, options);
      case ImageFormat::Gif:
        return decodeGif(bytes, options);
      case ImageFormat::Bmp:
        return decodeBmp(bytes, options);
      case ImageFormat::Pnm:
        return decodePnm(bytes, options);
      case ImageFormat::Unknown:
        break;
    }
  } catch (const std::bad_alloc&) {
    // A picture within the limits may still not fit the memory left.
    throw EImageLoadError("not enough memory to decode the picture");
  }
  throw EImageLoadError("not a JPEG, PNG, GIF, BMP or PNM picture");
}

Platform::TBitmap loadImageFile(const std::filesystem::path& path, const LoadOptions& options) {
  try {
    return decodeImage(readFile(path, options.maxFileBytes), options);
  } catch (const EImageLoadError& error) {
    throw EImageLoadError(error.reason(), path.string());
  } catch (const std::bad_alloc&) {
    throw EImageLoadError("not enough memory to read the file", path.string());
  }
}

Platform::TBitmap readImageStream(std::istream& in, std::string_view name,
                                  const LoadOptions& options) {
  try {
    std::vector<std::uint8_t> bytes;
    readAll(bytes, options.maxFileBytes, [&in](char* buffer, std::size_t capacity) {
      in.read(buffer, static_cast<std::streamsize>(capacity));
      if (in.bad()) {
        throw EImageLoadError("cannot read input");
      }
      return static_cast<std::size_t>(in.gcount());
    });
    return decodeImage(bytes, options);
  } catch (const EImageLoadError& error) {
    throw EImageLoadError(error.reason(), std::string(name));
  } catch (const std::bad_alloc&) {
    throw EImageLoadError("not enough memory to read the input", std::string(name));
  }
}

}  // namespace tavoli::imageio
