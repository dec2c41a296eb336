/*
 * Builds test symbols from module strings that hold one '1' or '0' per module. modulesFromHex and
 * modulesFromRuns make such strings; rowFromModules and renderLinear widen each module to pixels
 * and add white on both ends. renderLinearScene instead puts several symbols at given pixel
 * positions and adds no quiet zone, so the caller leaves that room. binaryBitmapOf wraps a
 * finished picture for a reader.
 */
#include "tests/support/LinearSymbols.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli::test {

std::string modulesFromHex(std::string_view hex) {
  std::string modules;
  for (const char c : hex) {
    int value = 0;
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      value = c - 'A' + 10;
    } else if (c >= 'a' && c <= 'f') {
      value = c - 'a' + 10;
    } else {
      // Any character that is not a hex digit is dropped, not only spaces.
      continue;
    }
    // The highest bit comes first, so 'D' (13) gives "1101" and "D2" gives "11010010".
    for (int bit = 3; bit >= 0; --bit) {
      modules.push_back(((value >> bit) & 1) != 0 ? '1' : '0');
    }
  }
  return modules;
}

std::string modulesFromRuns(std::span<const int> runs) {
  std::string modules;
  bool bar = true;
  for (const int run : runs) {
    // A run of 0 adds nothing but still flips the colour, so {2, 0, 1} gives "111".
    modules.append(static_cast<std::size_t>(run), bar ? '1' : '0');
    bar = !bar;
  }
  return modules;
}

Common::TBitArray rowFromModules(std::string_view modules, int moduleWidth, int quietModules) {
  const int width = (static_cast<int>(modules.size()) + 2 * quietModules) * moduleWidth;
  Common::TBitArray row(width);
  int x = quietModules * moduleWidth;
  for (const char m : modules) {
    if (m == '1') {
      row.setRange(x, x + moduleWidth);
    }
    x += moduleWidth;
  }
  return row;
}

Platform::TBitmap renderLinear(std::string_view modules, int moduleWidth, int height,
                               int quietModules, bool vertical) {
  const int length = (static_cast<int>(modules.size()) + 2 * quietModules) * moduleWidth;
  const int width = vertical ? height : length;
  const int pictureHeight = vertical ? length : height;
  Platform::TBitmap picture(width, pictureHeight);
  for (int y = 0; y < pictureHeight; ++y) {
    auto line = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const int along = vertical ? y : x;
      // Dividing before subtracting makes the leading quiet zone negative: with moduleWidth 2 and
      // quietModules 10, pixel 19 gives -1 (light) and pixel 20 gives module 0.
      const int module = along / moduleWidth - quietModules;
      const bool dark = module >= 0 && module < static_cast<int>(modules.size()) &&
                        modules[static_cast<std::size_t>(module)] == '1';
      const std::uint8_t value = dark ? 0 : 255;
      for (std::size_t c = 0; c < 3; ++c) {
        line[static_cast<std::size_t>(x) * 3 + c] = value;
      }
    }
  }
  return picture;
}

Platform::TBitmap renderLinearScene(int width, int height,
                                    std::span<const LinearPlacement> symbols) {
  Platform::TBitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    auto line = picture.ScanLine(y);
    // White must be laid down first, because the loop below draws dark modules only. Where symbols
    // overlap, their bars therefore add up.
    std::fill(line.begin(), line.end(), std::uint8_t{255});
  }
  for (const LinearPlacement& symbol : symbols) {
    const int count = static_cast<int>(symbol.modules.size());
    for (int m = 0; m < count; ++m) {
      // Bars look the same from top to bottom, so reversing the module order is all a 180 degree
      // turn needs.
      const int source = symbol.upsideDown ? count - 1 - m : m;
      if (symbol.modules[static_cast<std::size_t>(source)] != '1') {
        continue;
      }
      // Clips to the picture: with left -3 and moduleWidth 2, module 1 spans -1 to 1 and keeps
      // only pixel 0. A module wholly outside gives from >= to and draws nothing.
      const int from = std::max(symbol.left + m * symbol.moduleWidth, 0);
      const int to = std::min(symbol.left + (m + 1) * symbol.moduleWidth, width);
      for (int y = std::max(symbol.top, 0); y < std::min(symbol.top + symbol.height, height); ++y) {
        auto line = picture.ScanLine(y);
        for (int x = from; x < to; ++x) {
          for (std::size_t c = 0; c < 3; ++c) {
            line[static_cast<std::size_t>(x) * 3 + c] = 0;
          }
        }
      }
    }
  }
  return picture;
}

std::unique_ptr<TBinaryBitmap> binaryBitmapOf(const Platform::TBitmap& picture) {
  return std::make_unique<TBinaryBitmap>(
      std::make_unique<THybridBinarizer>(TRGBLuminanceSource::CreateFromBitmap(picture)));
}

}  // namespace tavoli::test
