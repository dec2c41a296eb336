// Pictures built to strain the engine itself, without any file format in the way: degenerate
// shapes at the size limits and carpets of finder-like targets that feed the detectors as many
// candidates as a picture of that size can hold. Each must read as nothing and return.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHintType.h"
#include "engine/DecodeHints.h"
#include "engine/Platform/Bitmap.h"
#include "engine/ScanManager.h"

namespace tavoli {
namespace {

using Platform::TBitmap;

// A width × height picture, black where dark(x, y) holds, white elsewhere.
TBitmap picture(int width, int height, const std::function<bool(int, int)>& dark) {
  TBitmap bitmap(width, height);
  for (int y = 0; y < height; ++y) {
    auto line = bitmap.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      const std::uint8_t value = dark(x, y) ? 0 : 255;
      line[static_cast<std::size_t>(x) * 3] = value;
      line[static_cast<std::size_t>(x) * 3 + 1] = value;
      line[static_cast<std::size_t>(x) * 3 + 2] = value;
    }
  }
  return bitmap;
}

std::unique_ptr<TDecodeHints> hardHints(std::vector<TBarcodeFormat> formats = {}) {
  auto hints = std::make_unique<TDecodeHints>();
  hints->put(TDecodeHintType::TRY_HARDER);
  hints->put(TDecodeHintType::ENABLE_INVERSION);
  if (!formats.empty()) {
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::move(formats));
  }
  return hints;
}

// A tile of `tile` modules holding a QR finder (1:1:3:1:1 both ways) in its top left corner,
// `scale` pixels per module.
bool finderCarpet(int x, int y, int scale, int tile) {
  const int mx = (x / scale) % tile - 1;
  const int my = (y / scale) % tile - 1;
  if (mx < 0 || my < 0 || mx >= 7 || my >= 7) {
    return false;
  }
  const int ring = std::max(std::abs(mx - 3), std::abs(my - 3));
  return ring != 2;
}

TEST(HostileEngine, DegenerateShapesReadAsNothing) {
  struct Case {
    std::string name;
    int width;
    int height;
  };

  const Case kCases[] = {
      {"single pixel", 1, 1},
      {"one row, 20000 wide", 20000, 1},
      {"one column, 20000 high", 1, 20000},
      {"two rows at the side limit", static_cast<int>(Platform::kMaxPictureSide), 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TBitmap bars = picture(c.width, c.height, [](int x, int y) { return (x + y) % 3 == 0; });
    TScanManager manager(TBarcodeFormat::NONE, hardHints());
    EXPECT_EQ(manager.Scan(bars), nullptr);
  }
}

TEST(HostileEngine, CarpetsOfFinderLikeTargetsReadAsNothing) {
  struct Case {
    std::string name;
    int side;
    int scale;
    int tile;
    std::vector<TBarcodeFormat> formats;
  };

  const Case kCases[] = {
      {"QR finders, 1 pixel per module", 540, 1, 9, {TBarcodeFormat::QR_CODE}},
      {"QR finders, 2 pixels per module", 540, 2, 9, {TBarcodeFormat::QR_CODE}},
      {"QR finders touching, 3 pixels per module", 420, 3, 7, {TBarcodeFormat::QR_CODE}},
      {"QR finders, every format", 360, 2, 10, {}},
      {"QR finders, Data Matrix only", 360, 2, 9, {TBarcodeFormat::DATA_MATRIX}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TBitmap carpet =
        picture(c.side, c.side, [&c](int x, int y) { return finderCarpet(x, y, c.scale, c.tile); });
    TScanManager manager(TBarcodeFormat::NONE, hardHints(c.formats));
    EXPECT_EQ(manager.Scan(carpet), nullptr);
  }
}

}  // namespace
}  // namespace tavoli
