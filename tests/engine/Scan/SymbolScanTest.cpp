#include "engine/Scan/SymbolScan.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/PictureTurn.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/Scan/Outline.h"
#include "engine/Scan/SymbolSet.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::Scan {
namespace {

using F = TBarcodeFormat;

Quadrilateral box(float left, float top, float right, float bottom) {
  return {Point{left, top}, Point{right, top}, Point{right, bottom}, Point{left, bottom}};
}

TFoundSymbol found(F format, const std::string& text, const Quadrilateral& outline) {
  return {std::make_unique<TReadResult>(text, std::vector<std::uint8_t>{},
                                        std::vector<IResultPointPtr>{}, format),
          outline,
          {}};
}

// One call of a fake reader: its format, the picture's width (a turned canvas is wider) and the
// room it was given.
struct Call {
  F format;
  int width;
  std::size_t room;
};

using Decide = std::function<std::vector<TFoundSymbol>(F, TBinaryBitmap&, const TReadAreas&)>;

class FakeSymbolReader final : public ISymbolReader {
 public:
  FakeSymbolReader(F format, std::shared_ptr<std::vector<Call>> calls, Decide decide)
      : FFormat(format), FCalls(std::move(calls)), FDecide(std::move(decide)) {}

  std::vector<TFoundSymbol> readAll(TBinaryBitmap& image, const TDecodeHints*,
                                    const TReadAreas& done, std::size_t limit) override {
    FCalls->push_back({FFormat, image.Width(), limit});
    return FDecide ? FDecide(FFormat, image, done) : std::vector<TFoundSymbol>{};
  }

 private:
  F FFormat;
  std::shared_ptr<std::vector<Call>> FCalls;
  Decide FDecide;
};

struct Fixture {
  std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();

  TSymbolScan scan(std::vector<F> formats, Decide decide, std::vector<TDecodeHintType> flags = {}) {
    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::move(formats));
    for (const TDecodeHintType flag : flags) {
      hints->put(flag);
    }
    return TSymbolScan(std::move(hints),
                       [calls = calls, decide = std::move(decide)](F format, const TDecodeHints*) {
                         return std::make_unique<FakeSymbolReader>(format, calls, decide);
                       });
  }

  [[nodiscard]] std::vector<F> formatsAsked() const {
    std::vector<F> formats;
    for (const Call& call : *calls) {
      formats.push_back(call.format);
    }
    return formats;
  }
};

TLuminanceSourcePtr greyPicture(int width, int height) {
  return std::make_shared<TRGBLuminanceSource>(
      std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), 200), width, height,
      TBitmapFormat::Gray8);
}

TEST(SymbolScanTest, AsksEveryReaderOnceAndKeepsEachSymbolOnce) {
  Fixture fixture;
  // Code 39 sees the bars Code 128 read as well; it skips them once they lie in a read area, and
  // a repeat that does not (another pass, say) is still dropped as the same symbol.
  TSymbolScan scan =
      fixture.scan({F::QR_CODE, F::CODE_39, F::CODE_128, F::EAN_13, F::UPC_A},
                   [](F format, TBinaryBitmap&, const TReadAreas& done) {
                     std::vector<TFoundSymbol> list;
                     if (format == F::CODE_128) {
                       list.push_back(found(F::CODE_128, "A1", box(10, 40, 90, 40)));
                     } else if (format == F::CODE_39) {
                       if (!done.contains(50, 45)) {
                         list.push_back(found(F::CODE_39, "A", box(10, 45, 90, 45)));
                       }
                       list.push_back(found(F::CODE_39, "B", box(10, 70, 90, 80)));
                       list.push_back(found(F::CODE_39, "B", box(11, 78, 90, 84)));
                     } else if (format == F::EAN_13) {
                       list.push_back(found(F::EAN_13, "4006381333931", box(10, 90, 90, 95)));
                     } else {
                       list.push_back(found(F::QR_CODE, "same", box(0, 0, 20, 20)));
                       list.push_back(found(F::QR_CODE, "same", box(30, 0, 50, 20)));
                     }
                     return list;
                   });
  const std::vector<TFoundSymbol> symbols = scan.scan(greyPicture(100, 100));
  // Requested formats are asked matrix formats first, then in the catalogue's fixed order, once
  // each (something was read in the first pass), and of EAN-13 and UPC-A, which read the same
  // symbols, only the first; what they read is reported in the catalogue's order.
  EXPECT_EQ(fixture.formatsAsked(),
            (std::vector<F>{F::QR_CODE, F::CODE_128, F::EAN_13, F::CODE_39}));
  std::vector<std::string> texts;
  for (const TFoundSymbol& symbol : symbols) {
    texts.push_back(symbol.result->text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"A1", "same", "same", "4006381333931", "B"}));

  // Stopping early, the catalogue's first format is asked first.
  Fixture first;
  TSymbolScan firstScan =
      first.scan({F::QR_CODE, F::CODE_128}, [](F format, TBinaryBitmap&, const TReadAreas&) {
        std::vector<TFoundSymbol> list;
        list.push_back(found(format, "x", box(10, 40, 90, 40)));
        return list;
      });
  firstScan.setMaxSymbols(1);
  const std::vector<TFoundSymbol> one = firstScan.scan(greyPicture(100, 100));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].result->format(), F::CODE_128);
}

TEST(SymbolScanTest, LaterPassesRunWhileNothingIsReadOrWhenTryingHarder) {
  struct Case {
    std::vector<TDecodeHintType> flags;
    bool readsInFirstPass;
    std::size_t calls;
  };

  const Case cases[] = {
      {{}, false, 2},  // as is, faint print
      {{}, true, 1},   // stops after a read
      // Inverted too, but the faint print inverted only when trying harder.
      {{TDecodeHintType::ENABLE_INVERSION}, false, 3},
      // Every pass, and the quarter turn of each that takes each row's own thresholds.
      {{TDecodeHintType::TRY_HARDER}, true, 2 + 1},
      {{TDecodeHintType::TRY_HARDER, TDecodeHintType::ENABLE_INVERSION}, true, 4 + 2},
  };
  for (const Case& c : cases) {
    Fixture fixture;
    int call = 0;
    TSymbolScan scan = fixture.scan(
        {F::CODE_128},
        [&](F format, TBinaryBitmap&, const TReadAreas&) {
          std::vector<TFoundSymbol> list;
          if (c.readsInFirstPass && call++ == 0) {
            list.push_back(found(format, "x", box(10, 10, 60, 10)));
          }
          return list;
        },
        c.flags);
    (void)scan.scan(greyPicture(100, 100));
    EXPECT_EQ(fixture.calls->size(), c.calls) << c.flags.size() << c.readsInFirstPass;
  }
}

TEST(SymbolScanTest, TurnedPassesAskOnlyLinearReadersAndMapOutlinesBack) {
  Fixture fixture;
  TSymbolScan scan =
      fixture.scan({F::QR_CODE, F::CODE_128},
                   [](F format, TBinaryBitmap& image, const TReadAreas&) {
                     std::vector<TFoundSymbol> list;
                     // Only the quarter-turned canvas (as wide as the picture is tall) holds a
                     // symbol, level at its centre.
                     if (format == F::CODE_128 && image.Width() == 80) {
                       list.push_back(found(format, "upright", box(19.5f, 59.5f, 59.5f, 59.5f)));
                     }
                     return list;
                   },
                   {TDecodeHintType::TRY_HARDER});
  const std::vector<TFoundSymbol> symbols = scan.scan(greyPicture(120, 80));
  // QR Code is asked once a pass, on the picture as it is.
  EXPECT_EQ(std::count_if(fixture.calls->begin(), fixture.calls->end(),
                          [](const Call& call) { return call.format == F::QR_CODE; }),
            2);
  for (const Call& call : *fixture.calls) {
    EXPECT_TRUE(call.format == F::CODE_128 || call.width == 120);
  }
  ASSERT_EQ(symbols.size(), 1u);
  const Point centre = outlineCentre(symbols[0].position);
  EXPECT_NEAR(centre.x, 59.5f, 0.01f);
  EXPECT_NEAR(centre.y, 39.5f, 0.01f);
  // Drawn level on a canvas turned a quarter counter-clockwise, it reads downwards in the
  // picture.
  EXPECT_EQ(outlineOrientation(symbols[0].position), 90);
}

TEST(SymbolScanTest, StopsAtTheLimit) {
  Fixture fixture;
  TSymbolScan scan =
      fixture.scan({F::QR_CODE, F::DATA_MATRIX}, [](F format, TBinaryBitmap&, const TReadAreas&) {
        std::vector<TFoundSymbol> list;
        for (int i = 0; i < 3; ++i) {
          const auto left = static_cast<float>(30 * i);
          list.push_back(found(format, std::to_string(i), box(left, 0, left + 20, 20)));
        }
        return list;
      });
  scan.setMaxSymbols(2);
  EXPECT_EQ(scan.scan(greyPicture(100, 100)).size(), 2u);
  ASSERT_EQ(fixture.calls->size(), 1u);
  EXPECT_EQ(fixture.calls->front().room, 2u);
}

TEST(SymbolScanTest, PicturesOutsideTheLimitsReadAsNothing) {
  Fixture fixture;
  TSymbolScan scan = fixture.scan({F::QR_CODE}, [](F format, TBinaryBitmap&, const TReadAreas&) {
    std::vector<TFoundSymbol> list;
    list.push_back(found(format, "x", box(0, 0, 20, 20)));
    return list;
  });
  scan.setMaxPixels(99 * 100);
  EXPECT_TRUE(scan.scan(greyPicture(100, 100)).empty());
  EXPECT_TRUE(scan.scan(nullptr).empty());
  EXPECT_TRUE(fixture.calls->empty());
}

TEST(SymbolSetTest, OneEntryPerPhysicalSymbol) {
  TSymbolSet set;
  EXPECT_TRUE(set.add(found(F::CODE_128, "A", box(10, 10, 200, 30))));
  EXPECT_FALSE(set.add(found(F::CODE_128, "A", box(11, 25, 200, 40))));   // more rows
  EXPECT_TRUE(set.add(found(F::CODE_128, "A", box(10, 120, 200, 140))));  // another label
  EXPECT_TRUE(set.add(found(F::CODE_39, "A", box(10, 10, 200, 30))));     // another reading
  EXPECT_TRUE(set.add(found(F::UPC_A, "012345678905", box(10, 200, 120, 220))));
  EXPECT_FALSE(set.add(found(F::EAN_13, "0012345678905", box(10, 205, 120, 215))));
  EXPECT_FALSE(set.add({nullptr, box(0, 0, 1, 1), {}}));
  EXPECT_EQ(set.size(), 4u);
}

// A later pass reads other rows of a symbol's bars: the same stretch, the same way, within the
// least height bars stand (a quarter of the length) or the reach. A shorter stretch, a turn, or
// a row farther off is another symbol; so is any other spot read by the same pass.
TEST(SymbolSetTest, LaterReadsOfTheSameBarsAreOneSymbol) {
  const Quadrilateral first = box(100, 100, 300, 120);

  struct Case {
    const char* name;
    Quadrilateral later;
    float reach;
    bool same;
  };

  const Case cases[] = {
      {"rows just below", box(101, 130, 299, 140), 1.0f, true},
      {"rows 40 px below", box(99, 150, 301, 160), 1.0f, true},
      {"read the other way", box(299, 160, 101, 150), 1.0f, true},
      {"beyond a quarter of its length", box(100, 175, 300, 185), 1.0f, false},
      {"beyond, but within reach", box(100, 175, 300, 185), 70.0f, true},
      {"the first pass's rows only", box(101, 130, 299, 140), 0.0f, false},
      {"half the stretch", box(200, 130, 400, 140), 1.0f, false},
      {"standing upright",
       {Point{210, 130}, Point{210, 330}, Point{200, 330}, Point{200, 130}},
       1.0f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TSymbolSet set;
    ASSERT_TRUE(set.add(found(F::CODE_128, "A", first)));
    EXPECT_EQ(!set.add(found(F::CODE_128, "A", c.later), c.reach), c.same);
  }
}

// An EAN-13 and a Code 128 turned by any angle read with the default options, each once, with
// an outline that says how it lies. The pictures are turned with bilinear blending, as a camera
// would see them.
TEST(SymbolScanTest, LinearSymbolsAtAnyAngleReadByDefault) {
  struct Symbol {
    const char* text;
    TBarcodeFormat format;
    std::string modules;
    int height;
  };

  const std::vector<Symbol> symbols{
      {"5901234123457", F::EAN_13, test::modulesFromHex("A2 D3 B3 26 F4 EA B3 6C 85 72 74 4A"),
       120},
      {"Tavoli-128/2026", F::CODE_128,
       test::modulesFromHex(
           "D2 1B 8A 58 7A 48 F5 94 21 A4 DC 9C D9 CB A6 5C CB BD 93 B9 36 42 C7 58"),
       80},
  };
  for (const Symbol& symbol : symbols) {
    const Platform::TBitmap level = test::renderLinear(symbol.modules, 2, symbol.height);
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(level.Width() * level.Height()));
    for (std::size_t i = 0; i < grey.size(); ++i) {
      grey[i] = level.pixels()[3 * i];
    }
    for (const double degrees : {0.0, 17.0, 38.0, 90.0, 123.0, 200.0, 305.0}) {
      SCOPED_TRACE(std::string(symbol.text) + " turned by " + std::to_string(degrees));
      const TPictureTurn turn(level.Width(), level.Height(), degrees);
      std::vector<std::uint8_t> turned(static_cast<std::size_t>(turn.pixels()));
      turn.turn(grey.data(), turned.data(), 255);
      TSymbolScan scan(nullptr);
      const std::vector<TFoundSymbol> found = scan.scan(std::make_shared<TRGBLuminanceSource>(
          turned, turn.width(), turn.height(), TBitmapFormat::Gray8));
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].result->format(), symbol.format);
      EXPECT_EQ(found[0].result->text(), symbol.text);
      // Turned counter-clockwise by d, it lies 360 - d degrees clockwise from level; the
      // picture's own rows read a tall symbol up to about 20 degrees off level, as level.
      const int expected = static_cast<int>(std::lround(360.0 - degrees)) % 360;
      const int off = std::abs(outlineOrientation(found[0].position) - expected) % 360;
      EXPECT_LE(std::min(off, 360 - off), 21);
    }
  }
}

// A reader asked later still reads the rows of a patch of bars that an earlier reader's symbol
// covers in part: one patch holds both symbols side by side.
TEST(SymbolScanTest, SymbolsOnTheSameRowsAsOneReadStillRead) {
  const std::string ean = test::modulesFromHex("A2 D3 B3 26 F4 EA B3 6C 85 72 74 4A");
  const std::string itf =
      test::modulesFromHex("AA 2E E3 BA 22 A3 A3 BA 2E 88 E2 EB 8E A8 8E 8E BA");
  const test::LinearPlacement placements[] = {
      {ean, 2, 20, 30, 90, false},
      {itf, 2, 20 + 2 * static_cast<int>(ean.size()) + 40, 30, 90, false},
  };
  const Platform::TBitmap picture = test::renderLinearScene(720, 150, placements);
  std::vector<std::uint8_t> grey(static_cast<std::size_t>(picture.Width() * picture.Height()));
  for (std::size_t i = 0; i < grey.size(); ++i) {
    grey[i] = picture.pixels()[3 * i];
  }
  TSymbolScan scan(nullptr);
  const std::vector<TFoundSymbol> found = scan.scan(std::make_shared<TRGBLuminanceSource>(
      grey, picture.Width(), picture.Height(), TBitmapFormat::Gray8));
  std::vector<std::string> texts;
  for (const TFoundSymbol& symbol : found) {
    texts.push_back(symbol.result->text());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"5901234123457", "72304982933195"}));
}

}  // namespace
}  // namespace tavoli::Scan
