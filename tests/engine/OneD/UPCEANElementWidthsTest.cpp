#include "engine/OneD/UPCEANElementWidths.h"

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/OneD/EAN13Reader.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

// zint --dump of EAN-13 5012345678900.
constexpr const char* kEan13 = "A3 59 9B 7A 8D CA A8 44 91 D3 97 2A";

// Pixels ("1"/"0") of the modules, module i taking the pixels from round(edge(i)) to
// round(edge(i + 1)).
std::string pixelsOf(const std::string& modules, const std::function<double(int)>& edge) {
  std::string pixels;
  for (int i = 0; i < static_cast<int>(modules.size()); ++i) {
    const auto from = std::lround(edge(i));
    const auto to = std::lround(edge(i + 1));
    pixels.append(static_cast<std::size_t>(to - from), modules[static_cast<std::size_t>(i)]);
  }
  return pixels;
}

// Three pixels a module, but the modules of digit `widened` (0-11, none when -1) five pixels.
std::string withWideDigit(const std::string& modules, int widened) {
  std::string pixels;
  for (int i = 0; i < static_cast<int>(modules.size()); ++i) {
    // The digits' modules: 3-44 and 50-91.
    const int digit = i >= 3 && i < 45 ? (i - 3) / 7 : i >= 50 && i < 92 ? 6 + (i - 50) / 7 : -1;
    pixels.append(digit == widened && widened >= 0 ? 5 : 3, modules[static_cast<std::size_t>(i)]);
  }
  return pixels;
}

constexpr std::array<TUPCEANElement, 13> kEan13Interior{{{4, 7},
                                                         {4, 7},
                                                         {4, 7},
                                                         {4, 7},
                                                         {4, 7},
                                                         {4, 7},
                                                         {5, 5},
                                                         {4, 7},
                                                         {4, 7},
                                                         {4, 7},
                                                         {4, 7},
                                                         {4, 7},
                                                         {4, 7}}};

// The mismatch of the EAN-13 interior in a row of `pixels` (one pixel a module, ten of white
// before).
int interiorMismatch(const std::string& pixels) {
  const Common::TBitArray row = test::rowFromModules(pixels, 1, 10);
  // The interior runs from the light run after the start guard's three bars and spaces to the
  // end guard's first bar: skip five runs at the start and three at the end.
  int start = row.getNextSet(0);
  for (int r = 0; r < 3; ++r) {
    start = r % 2 == 0 ? row.getNextUnset(start) : row.getNextSet(start);
  }
  int end = row.Size() - 1;
  while (!row.GetBit(end)) {
    --end;
  }
  for (int r = 0; r < 3; ++r) {
    while (row.GetBit(end) == (r % 2 == 0)) {
      --end;
    }
  }
  return elementWidthMismatch(row, start, end + 1, kEan13Interior);
}

TEST(UPCEANElementWidths, MeasuresEachElementAgainstTheModuleWhereItStands) {
  const std::string modules = test::modulesFromHex(kEan13).substr(0, 95);
  // Seen at a slant: modules narrow evenly from 4 to 2 pixels along the symbol.
  const auto slanted = [](int i) {
    return 4.0 * i - i * i / 95.0;
  };

  struct Case {
    const char* name;
    std::string pixels;
    int atMost;
    int atLeast;
  };

  const Case cases[] = {
      {"even", withWideDigit(modules, -1), 0, 0},
      {"slanted", pixelsOf(modules, slanted), 20, 0},
      {"one digit five thirds as wide", withWideDigit(modules, 4), 256, 80},
      {"the last digit five thirds as wide", withWideDigit(modules, 11), 256, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int mismatch = interiorMismatch(c.pixels);
    EXPECT_LE(mismatch, c.atMost);
    EXPECT_GE(mismatch, c.atLeast);
  }
  // Runs that do not fill the layout exactly: too few, or more after it.
  const Common::TBitArray row = test::rowFromModules("0101", 3, 0);
  EXPECT_EQ(elementWidthMismatch(row, 0, row.Size(), kEan13Interior), 256);
  const std::array<TUPCEANElement, 1> one{{{2, 2}}};
  EXPECT_EQ(elementWidthMismatch(row, 0, row.Size(), one), 256);
}

// Each digit's runs are matched against that digit's own width, and the check digit is right
// once in ten: a row through text can pass both. The digits must also share one module.
TEST(TEAN13Reader, RefusesDigitsOfUnevenWidth) {
  const std::string modules = test::modulesFromHex(kEan13).substr(0, 95);
  TEAN13Reader reader;
  for (const int widened : {-1, 2, 9}) {
    SCOPED_TRACE(widened);
    Common::TBitArray row = test::rowFromModules(withWideDigit(modules, widened), 1, 30);
    const auto result = reader.decodeRow(0, row, nullptr);
    EXPECT_EQ(result != nullptr, widened < 0);
  }
  Common::TBitArray slanted =
      test::rowFromModules(pixelsOf(modules, [](int i) { return 4.0 * i - i * i / 95.0; }), 1, 30);
  const auto result = reader.decodeRow(0, slanted, nullptr);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "5012345678900");
}

}  // namespace
}  // namespace tavoli::OneD
