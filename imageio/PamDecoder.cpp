/*
 * Turns a PAM file held in memory into a 24-bit bitmap. parseHeader reads the text lines and
 * yields the numbers plus the offset where the pixel data starts. decodePam then checks the
 * picture size and the amount of data before it allocates the bitmap, and converts the samples in
 * one pass. Malformed input leaves by exception where it is found.
 */
#include "imageio/PamDecoder.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "imageio/PixelLimits.h"

namespace tavoli::imageio {

namespace {

// Header lines longer than this are not PAM: the longest real one is a TUPLTYPE of a few words.
constexpr std::size_t kMaxLineLength = 256;
// Larger header numbers are refused anyway; saturating keeps the parse free of overflow.
constexpr std::int64_t kNumberCap = std::int64_t{1} << 40;

[[noreturn]] void invalidHeader() {
  throw EImageLoadError("invalid PAM header");
}

// The four numbers start at -1, so a keyword missing from the header fails the range check at the
// end of parseHeader.
struct Header {
  std::int64_t width = -1;
  std::int64_t height = -1;
  std::int64_t depth = -1;
  std::int64_t maxval = -1;
  std::size_t dataOffset = 0;
};

constexpr bool isSpace(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) noexcept {
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

std::int64_t numberOf(std::string_view text) {
  text = trimmed(text);
  if (text.empty()) {
    invalidHeader();
  }
  std::int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      invalidHeader();
    }
    // value is at most 2^40 before this step, so ten times that plus 9 still fits in 64 bits.
    value = std::min(value * 10 + (c - '0'), kNumberCap);
  }
  return value;
}

// The header is "P7" then lines of "KEYWORD value" up to "ENDHDR"; '#' lines are comments.
Header parseHeader(std::span<const std::uint8_t> bytes) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!text.starts_with("P7\n")) {
    invalidHeader();
  }
  Header header;
  std::size_t position = 3;
  for (;;) {
    const std::size_t end = text.find('\n', position);
    if (end == std::string_view::npos) {
      throw EImageLoadError("truncated PAM data");
    }
    if (end - position > kMaxLineLength) {
      invalidHeader();
    }
    const std::string_view line = trimmed(text.substr(position, end - position));
    position = end + 1;
    if (line.empty() || line.front() == '#') {
      continue;
    }
    // Without a space or tab, find_first_of gives npos, on which substr would throw; clamped to
    // the line's length it leaves an empty value, which numberOf refuses.
    const std::size_t space = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view keyword = line.substr(0, space);
    const std::string_view value = line.substr(space);
    if (keyword == "ENDHDR") {
      break;
    }
    if (keyword == "WIDTH") {
      header.width = numberOf(value);
    } else if (keyword == "HEIGHT") {
      header.height = numberOf(value);
    } else if (keyword == "DEPTH") {
      header.depth = numberOf(value);
    } else if (keyword == "MAXVAL") {
      header.maxval = numberOf(value);
    } else if (keyword != "TUPLTYPE") {
      invalidHeader();
    }
  }
  if (header.width < 0 || header.height < 0 || header.depth < 1 || header.depth > 4 ||
      header.maxval < 1 || header.maxval > 65535) {
    invalidHeader();
  }
  header.dataOffset = position;
  return header;
}

}  // namespace

Platform::TBitmap decodePam(std::span<const std::uint8_t> bytes, const LoadOptions& options) {
  const Header header = parseHeader(bytes);
  checkPictureSize(header.width, header.height, options);
  const std::size_t sampleBytes = header.maxval > 255 ? 2 : 1;
  const auto depth = static_cast<std::size_t>(header.depth);
  const auto width = static_cast<std::size_t>(header.width);
  const std::size_t rowBytes = width * depth * sampleBytes;
  const std::span<const std::uint8_t> data = bytes.subspan(header.dataOffset);
  // Dividing avoids the overflow that rowBytes times height could meet, but needs a height above
  // zero. With 10 rows of 6 bytes, 59 bytes give 5 and are refused, 60 give 6 and pass; bytes
  // beyond the picture are ignored.
  if (data.size() / static_cast<std::size_t>(header.height) < rowBytes) {
    throw EImageLoadError("truncated PAM data");
  }

  const auto maxval = static_cast<std::uint32_t>(header.maxval);
  const bool hasAlpha = depth == 2 || depth == 4;
  const std::size_t colours = hasAlpha ? depth - 1 : depth;
  Platform::TBitmap bitmap = makeBitmap(header.width, header.height);
  const std::uint8_t* source = data.data();
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* target = bitmap.ScanLine(y).data();
    for (std::size_t x = 0; x < width; ++x, target += 3) {
      std::uint8_t samples[4] = {0, 0, 0, 255};
      for (std::size_t s = 0; s < depth; ++s) {
        std::uint32_t value = *source++;
        if (sampleBytes == 2) {
          value = value << 8 | *source++;
        }
        // A larger sample would scale past 255 and wrap in the cast below: 200 at maxval 100 gives
        // 510, stored as 254.
        if (value > maxval) {
          throw EImageLoadError("invalid PAM data: sample above maxval");
        }
        // Adding half of maxval rounds to nearest: at maxval 15, a sample of 7 becomes (1785 + 7)
        // / 15 = 119. The last sample of depth 2 or 4 goes to slot 3, the alpha; at other depths
        // that slot keeps its opaque 255.
        samples[s == colours ? 3 : s] =
            static_cast<std::uint8_t>((value * 255u + maxval / 2u) / maxval);
      }
      if (colours == 1) {
        samples[1] = samples[2] = samples[0];
      }
      // Samples are held in red, green, blue order, the bitmap in blue, green, red.
      target[0] = overWhite(samples[2], samples[3]);
      target[1] = overWhite(samples[1], samples[3]);
      target[2] = overWhite(samples[0], samples[3]);
    }
  }
  return bitmap;
}

}  // namespace tavoli::imageio
