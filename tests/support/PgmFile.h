// Binary 8-bit PGM pictures, the plain greyscale files the tests and benchmarks keep beside them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace tavoli::test {

struct GreyPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row after row, one byte a pixel
};

// The picture of a "P5 W H 255" file (one whitespace byte before the pixels, no comments), as
// Pillow and the bench scripts write it; nullopt for anything else, a side over 32767 or a file
// shorter than its pixels.
[[nodiscard]] std::optional<GreyPicture> readGreyPgm(const std::filesystem::path& path);

}  // namespace tavoli::test
