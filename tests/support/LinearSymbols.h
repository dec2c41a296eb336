// Rows and pictures of linear symbols for tests: module strings from an encoder's dump or from
// run widths, rendered into bit rows, pictures and binary bitmaps.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitArray.h"
#include "engine/Platform/Bitmap.h"

namespace tavoli::test {

// "1"/"0" modules of a hex row dump such as zint's --dump ("D2 14 6"): four modules a digit,
// spaces ignored.
[[nodiscard]] std::string modulesFromHex(std::string_view hex);

// "1"/"0" modules of alternating runs, starting with a bar: {2, 1, 2} is "11011".
[[nodiscard]] std::string modulesFromRuns(std::span<const int> runs);

// A row of `quietModules` white modules, the modules ("1" dark, anything else light) and
// `quietModules` white modules again, each module `moduleWidth` pixels.
[[nodiscard]] Common::TBitArray rowFromModules(std::string_view modules, int moduleWidth = 2,
                                               int quietModules = 10);

// A white picture `height` pixels high holding the modules as bars across its full height,
// each module `moduleWidth` pixels, with `quietModules` of white on both sides. `vertical` turns
// it by 90 degrees clockwise (bars run across the picture, the symbol reads top to bottom).
[[nodiscard]] Platform::TBitmap renderLinear(std::string_view modules, int moduleWidth, int height,
                                             int quietModules = 10, bool vertical = false);

// One linear symbol of a scene: its modules as bars `height` pixels high whose top-left is
// (left, top), `moduleWidth` pixels a module; `upsideDown` turns it by 180 degrees.
struct LinearPlacement {
  std::string_view modules;
  int moduleWidth = 2;
  int left = 0;
  int top = 0;
  int height = 0;
  bool upsideDown = false;
};

// A white picture `width` by `height` pixels with the symbols drawn on it, clipped to it.
[[nodiscard]] Platform::TBitmap renderLinearScene(int width, int height,
                                                  std::span<const LinearPlacement> symbols);

// A binary bitmap over a hybrid binarizer of the picture (the scan manager's pipeline).
[[nodiscard]] std::unique_ptr<TBinaryBitmap> binaryBitmapOf(const Platform::TBitmap& picture);

}  // namespace tavoli::test
