/*
 * Checks the text header in full before sizing the pixel buffer from it, then reads the pixels as
 * one raw block.
 */
#include "tests/support/PgmFile.h"

#include <fstream>
#include <ios>
#include <string>

namespace tavoli::test {

std::optional<GreyPicture> readGreyPgm(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  GreyPicture picture;
  in >> magic >> picture.width >> picture.height >> maxValue;
  // Takes exactly one separator byte; skipping all whitespace here would swallow leading pixels of
  // value 9, 10 or 32.
  in.get();
  if (!in || magic != "P5" || maxValue != 255 || picture.width <= 0 || picture.height <= 0 ||
      picture.width > 32767 || picture.height > 32767) {
    return std::nullopt;
  }
  picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                        static_cast<std::size_t>(picture.height));
  in.read(reinterpret_cast<char*>(picture.pixels.data()),
          static_cast<std::streamsize>(picture.pixels.size()));
  if (!in) {
    return std::nullopt;
  }
  return picture;
}

}  // namespace tavoli::test
