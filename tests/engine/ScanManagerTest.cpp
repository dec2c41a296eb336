/*
 * Checks scanning from picture to result: the formats and hints given to a manager decide which
 * readers are asked, and each scan offers the picture to them in one or more passes until one
 * answers. The pictures are drawn in code. Most tests put fake readers behind the manager through
 * a factory; a small decide function stands in for the decoding, and a shared log records the
 * calls. The slope test alone leaves the factory out, and so decodes a real symbol.
 */
#include "engine/ScanManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitArray.h"
#include "engine/Common/BitMatrix.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"
#include "tests/support/FakeReader.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli {
namespace {

using F = TBarcodeFormat;
using Platform::TBitmap;

// A grey picture with a square of another grey in the middle.
TBitmap squarePicture(int size, std::uint8_t background, std::uint8_t square) {
  TBitmap bitmap(size, size);
  for (int y = 0; y < size; ++y) {
    auto line = bitmap.ScanLine(y);
    for (int x = 0; x < size; ++x) {
      // The margin is a quarter of the size, rounded down: size 100 gives a square from 25 to 74
      // in both directions. Sizes 1 to 3 have a margin of 0, so the square fills the whole
      // picture.
      const bool inside =
          x >= size / 4 && x < size - size / 4 && y >= size / 4 && y < size - size / 4;
      const std::uint8_t value = inside ? square : background;
      // A pixel takes three bytes, and all three get the same value, so the order of the colour
      // channels makes no difference.
      for (int c = 0; c < 3; ++c) {
        line[static_cast<std::size_t>(3 * x + c)] = value;
      }
    }
  }
  return bitmap;
}

// "Finds" a symbol when the middle of the black matrix is dark.
std::unique_ptr<TReadResult> darkCentre(F format, TBinaryBitmap& image, const TDecodeHints*) {
  const Common::TBitMatrix* matrix = image.BlackMatrix();
  // The matrix may be null, so that is tested before the centre bit is read. Both cases answer
  // nullptr, which means "not found" and lets the scan go on to the next reader or pass.
  if (matrix == nullptr || !matrix->getBit(matrix->width() / 2, matrix->height() / 2)) {
    return nullptr;
  }
  return test::resultFor(format);
}

// Without a format or a dictionary the manager's hints stay empty, and the reader list then falls
// back to the full default order.
TEST(TScanManager, NoFormatAndNoDictionaryTriesEveryReaderInTheDefaultOrder) {
  TScanManager manager(F::NONE, nullptr, test::fakeFactory(std::make_shared<test::ReaderLog>()));
  EXPECT_TRUE(manager.hints().empty());
  EXPECT_EQ(manager.multiFormatReader().readerFormats(), test::kDefaultReaderOrder);
}

// The constructor's format is put before those already in the dictionary: QR_CODE with a list of
// {CODE_39} gives {QR_CODE, CODE_39}. The readers are built in that same order, so the format
// asked for is also tried first.
TEST(TScanManager, FormatGoesToTheFrontOfTheFormatList) {
  {
    TScanManager manager(F::QR_CODE, nullptr,
                         test::fakeFactory(std::make_shared<test::ReaderLog>()));
    EXPECT_EQ(*manager.hints().valueAs<std::vector<F>>(TDecodeHintType::POSSIBLE_FORMATS),
              std::vector<F>{F::QR_CODE});
    EXPECT_EQ(manager.multiFormatReader().readerFormats(), std::vector<F>{F::QR_CODE});
  }
  {
    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::vector<F>{F::CODE_39});
    TScanManager manager(F::QR_CODE, std::move(hints),
                         test::fakeFactory(std::make_shared<test::ReaderLog>()));
    EXPECT_EQ(*manager.hints().valueAs<std::vector<F>>(TDecodeHintType::POSSIBLE_FORMATS),
              (std::vector<F>{F::QR_CODE, F::CODE_39}));
    EXPECT_EQ(manager.multiFormatReader().readerFormats(),
              (std::vector<F>{F::QR_CODE, F::CODE_39}));
  }
}

// The picture has a light square on dark, so the bit at (50, 50) is clear until the picture is
// inverted. The same picture must therefore give nothing with the default hints and a result once
// ENABLE_INVERSION is set.
TEST(TScanManager, InversionRetryOnlyWhenEnabled) {
  const TBitmap lightOnDark = squarePicture(100, 0, 255);
  {
    TScanManager manager(F::NONE, nullptr,
                         test::fakeFactory(std::make_shared<test::ReaderLog>(), darkCentre));
    EXPECT_EQ(manager.Scan(lightOnDark), nullptr);
  }
  auto hints = std::make_unique<TDecodeHints>();
  hints->put(TDecodeHintType::ENABLE_INVERSION);
  TScanManager manager(F::NONE, std::move(hints),
                       test::fakeFactory(std::make_shared<test::ReaderLog>(), darkCentre));
  const auto result = manager.Scan(lightOnDark);
  ASSERT_NE(result, nullptr);
  // Every fake reader would accept the inverted picture, so the format found is that of the reader
  // asked first.
  EXPECT_EQ(result->format(), F::CODE_128);
  // A dark-on-light picture reads on the first attempt.
  EXPECT_NE(manager.Scan(squarePicture(100, 255, 0)), nullptr);
}

// Paper of luminance 200 with, from (56, 56) to (103, 103), a faint checkerboard of 4-pixel
// squares of 150 and 200, dark at its top-left corner.
TBitmap faintPatchPicture() {
  TBitmap bitmap(160, 160);
  for (int y = 0; y < 160; ++y) {
    auto line = bitmap.ScanLine(y);
    for (int x = 0; x < 160; ++x) {
      // The patch is 48 pixels wide, which makes 12 squares of 4 pixels.
      const bool inPatch = x >= 56 && x < 104 && y >= 56 && y < 104;
      // Squares are numbered from the patch's corner, and those with an even sum are dark: (57,
      // 57) gives 0 + 0 and is dark, (60, 56) gives 1 + 0 and is paper.
      const bool dark = inPatch && (((x - 56) / 4 + (y - 56) / 4) % 2) == 0;
      for (int c = 0; c < 3; ++c) {
        line[static_cast<std::size_t>(3 * x + c)] = dark ? 150 : 200;
      }
    }
  }
  return bitmap;
}

// Keeps only the decode entries, in the order they were logged, so that other logged calls don't
// disturb the counts and sequences compared below.
std::vector<std::string> decodeCalls(const test::ReaderLog& log) {
  std::vector<std::string> decodes;
  std::copy_if(log.calls.begin(), log.calls.end(), std::back_inserter(decodes),
               [](const std::string& call) { return call.starts_with("decode"); });
  return decodes;
}

// With inversion enabled a scan that finds nothing makes four passes, and each pass asks all
// readers before the next one starts. The first block pins that order on an evenly white picture,
// the second shows that the scan stops at the first reader that answers.
TEST(TScanManager, FaintPrintPassComesLast) {
  const auto managerFor = [](std::vector<F> formats, const std::shared_ptr<test::ReaderLog>& log,
                             test::FakeReader::Decide decide) {
    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::move(formats));
    hints->put(TDecodeHintType::ENABLE_INVERSION);
    return std::make_unique<TScanManager>(F::NONE, std::move(hints),
                                          test::fakeFactory(log, std::move(decide)));
  };
  const TBitmap plain = squarePicture(100, 255, 255);
  {
    auto log = std::make_shared<test::ReaderLog>();
    EXPECT_EQ(managerFor({F::CODE_128, F::QR_CODE}, log, {})->Scan(plain), nullptr);
    std::vector<std::string> fourPasses;
    // Four passes of two readers make eight decode calls, alternating between the two formats.
    for (int pass = 0; pass < 4; ++pass) {
      fourPasses.insert(fourPasses.end(), {"decode CODE_128", "decode QR_CODE"});
    }
    EXPECT_EQ(decodeCalls(*log), fourPasses);
  }
  {
    // The faint patch's corner square is lost next to the plain paper on the first pass and
    // kept on the third, where the first reader asked finds it.
    auto log = std::make_shared<test::ReaderLog>();
    const auto cornerSquareDark = [](F format, TBinaryBitmap& image, const TDecodeHints*) {
      // (57, 57) lies in the patch's dark corner square, one pixel in from its edges.
      const Common::TBitMatrix* matrix = image.BlackMatrix();
      return matrix != nullptr && matrix->getBit(57, 57) ? test::resultFor(format) : nullptr;
    };
    const auto result =
        managerFor({F::CODE_128, F::QR_CODE}, log, cornerSquareDark)->Scan(faintPatchPicture());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->format(), F::CODE_128);
    // Two readers on each of the first two passes make four calls, and the first reader of the
    // third pass makes the fifth.
    EXPECT_EQ(decodeCalls(*log).size(), 5u);
  }
}

// A white size × size picture holding `modules` (2 pixels each, bars 60 pixels long) centred
// on the picture and running along (dx, dy), a unit diagonal.
TBitmap diagonalSymbol(const std::string& modules, int size, float dx, float dy) {
  TBitmap bitmap(size, size);
  const float centre = static_cast<float>(size) / 2.0f;
  // The symbol is twice as many pixels long as it has modules, so half its length equals the
  // module count.
  const float halfLength = static_cast<float>(modules.size());  // 2 pixels a module, halved
  for (int y = 0; y < size; ++y) {
    auto line = bitmap.ScanLine(y);
    for (int x = 0; x < size; ++x) {
      // Distances are taken from the middle of the pixel, hence the added half.
      const float px = static_cast<float>(x) + 0.5f - centre;
      const float py = static_cast<float>(y) + 0.5f - centre;
      // The offset from the centre is projected on the symbol's axis and shifted by half the
      // length, so 0 is the start of the first module. The value across is the signed distance
      // from that axis.
      const float along = px * dx + py * dy + halfLength;
      const float across = px * dy - py * dx;
      // The range tests must come before the lookup: they keep along / 2 between 0 and the last
      // module's index. A value of 5.3 along, for instance, falls in module 2.
      const bool dark = along >= 0.0f && along < 2.0f * halfLength && std::abs(across) < 30.0f &&
                        modules[static_cast<std::size_t>(along / 2.0f)] == '1';
      for (int c = 0; c < 3; ++c) {
        line[static_cast<std::size_t>(3 * x + c)] = dark ? 20 : 235;
      }
    }
  }
  return bitmap;
}

// Each slope is scanned twice: without hints the symbol must stay unread, and with TRY_HARDER it
// must be read, with its points and orientation given for the picture as it was passed in.
TEST(TScanManager, TryHarderReadsLinearSymbolsOnASlope) {
  // zint's Code 128 modules for "Hello".
  const std::string modules = test::modulesFromHex("D2 18 A2 C8 65 0C A1 1E B2 86 3A C");
  const float d = 1.0f / std::sqrt(2.0f);
  const auto c67 = static_cast<float>(std::cos(67.5 * 3.14159265358979323846 / 180.0));
  const auto s67 = static_cast<float>(std::sin(67.5 * 3.14159265358979323846 / 180.0));

  struct Case {
    const char* name;
    float dx;
    float dy;
    int orientation;
  };

  // Read on the picture turned by 45 degrees, by 45 and a quarter turn, and by 67.5 degrees.
  for (const Case& c : {Case{"down and right", d, d, 315}, Case{"up and right", d, -d, 225},
                        Case{"steeply down", c67, s67, 292}}) {
    SCOPED_TRACE(c.name);
    const TBitmap picture = diagonalSymbol(modules, 240, c.dx, c.dy);
    TScanManager plain(F::NONE, nullptr);
    EXPECT_EQ(plain.Scan(picture), nullptr);

    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::TRY_HARDER);
    TScanManager manager(F::NONE, std::move(hints));
    std::vector<IResultPointPtr> seen;
    // The callback writes to seen by reference, so seen is declared first and thereby outlives the
    // manager.
    manager.setOnResultPoint([&seen](const IResultPointPtr& point) { seen.push_back(point); });
    const auto result = manager.Scan(picture);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), "Hello");
    EXPECT_EQ(result->format(), F::CODE_128);
    // Points come back in the picture's own frame: on the symbol's axis, within its length.
    ASSERT_EQ(result->resultPoints().size(), 2u);
    std::vector<IResultPointPtr> points = result->resultPoints();
    // The second symbol reads as a mirrored row, which reports no points as it goes.
    if (c.orientation != 225) {
      ASSERT_FALSE(seen.empty());
      points.push_back(seen.front());
    }
    for (const IResultPointPtr& point : points) {
      // The same half-pixel shift and centre (240 / 2 = 120) as in diagonalSymbol, so the two
      // projections below can be compared with the drawn bars: 30 pixels to each side and half the
      // length along, with 1 and 2 pixels of tolerance.
      const float px = point->x() + 0.5f - 120.0f;
      const float py = point->y() + 0.5f - 120.0f;
      EXPECT_LT(std::abs(px * c.dy - py * c.dx), 31.0f);
      EXPECT_LE(std::abs(px * c.dx + py * c.dy), static_cast<float>(modules.size()) + 2.0f);
    }
    const auto* orientation = dynamic_cast<const TIntegerMetadata*>(
        result->ResultMetaData()->at(TResultMetadataType::ORIENTATION).get());
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->Value(), c.orientation);
  }
}

// An empty picture and one over the pixel limit both give nullptr, and the empty log proves that
// no reader was asked.
TEST(TScanManager, PicturesOutsideTheLimitsReadAsNothingWithoutAskingReaders) {
  auto log = std::make_shared<test::ReaderLog>();
  TScanManager manager(F::NONE, nullptr, test::fakeFactory(log, darkCentre));
  EXPECT_EQ(manager.Scan(TBitmap()), nullptr);
  EXPECT_EQ(manager.Scan(TBitmap(0, 50)), nullptr);
  // The picture has 10000 pixels: a limit of 9900 refuses it, while a limit of exactly 10000 lets
  // it through, so the limit is inclusive.
  manager.setMaxPixels(99 * 100);
  EXPECT_EQ(manager.Scan(squarePicture(100, 255, 0)), nullptr);
  EXPECT_TRUE(log->calls.empty());
  manager.setMaxPixels(100 * 100);
  EXPECT_NE(manager.Scan(squarePicture(100, 255, 0)), nullptr);
}

// The middle of these pictures is dark, so darkCentre would answer if it got a matrix showing
// that. The filled log tells this outcome apart from a picture turned away before the readers.
TEST(TScanManager, TinyPicturesReachTheReadersWithoutABlackMatrix) {
  auto log = std::make_shared<test::ReaderLog>();
  TScanManager manager(F::QR_CODE, nullptr, test::fakeFactory(log, darkCentre));
  for (const int size : {1, 2, 3, 39}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(manager.Scan(squarePicture(size, 255, 0)), nullptr);
  }
  // One reader and four pictures leave eight log entries, two for each picture on average.
  EXPECT_EQ(log->calls.size(), 8u);
}

TEST(TScanManager, ResultPointCallbackIsInstalledAndRemoved) {
  std::vector<std::string> seen;
  // Reports a point only if the hints it receives carry a callback, so the test sees whether the
  // manager's setting really reaches the readers.
  const auto reportCorner = [](F format, TBinaryBitmap&, const TDecodeHints* hints) {
    if (const TResultPointCallback* callback = resultPointCallback(hints)) {
      (*callback)(TResultPointHelpers::CreateResultPoint(1.5f, 2.0f));
    }
    return test::resultFor(format);
  };
  TScanManager manager(F::QR_CODE, nullptr,
                       test::fakeFactory(std::make_shared<test::ReaderLog>(), reportCorner));
  manager.setOnResultPoint(
      [&seen](const IResultPointPtr& point) { seen.push_back(point->ToString()); });
  EXPECT_TRUE(manager.hints().contains(TDecodeHintType::NEED_RESULT_POINT_CALLBACK));
  ASSERT_NE(manager.Scan(squarePicture(60, 255, 0)), nullptr);
  EXPECT_EQ(seen, std::vector<std::string>{"(1.5),(2)"});

  // Passing nullptr takes the hint out again. The scan after it still finds its result, but seen
  // keeps its single entry.
  manager.setOnResultPoint(nullptr);
  EXPECT_FALSE(manager.hints().contains(TDecodeHintType::NEED_RESULT_POINT_CALLBACK));
  ASSERT_NE(manager.Scan(squarePicture(60, 255, 0)), nullptr);
  EXPECT_EQ(seen.size(), 1u);
}

// Two managers scanning at once on two threads must see exactly what each sees alone: every
// working buffer belongs to one manager's objects. The sanitizer build runs this too.
TEST(TScanManager, SeparateManagersScanOnSeparateThreads) {
  // Folds all that a reader can see, black rows and matrix, into one number returned as the text.
  // Each bit is added after a multiplication, so its position counts too, and the unsigned sum
  // wraps on overflow. It never returns nullptr, so the scans below use the result directly.
  const auto digest = [](F format, TBinaryBitmap& image, const TDecodeHints*) {
    std::uint64_t sum = 0;
    Common::TBitArray row;
    for (int y = 0; y < image.Height(); ++y) {
      if (image.getBlackRow(y, row)) {
        for (int x = 0; x < image.Width(); ++x) {
          sum = sum * 31 + (row.GetBit(x) ? 1u : 0u);
        }
      }
    }
    const Common::TBitMatrix* matrix = image.BlackMatrix();
    sum = sum * 131 + static_cast<std::uint32_t>(matrix ? matrix->GetHashCode() : 0);
    return std::make_unique<TReadResult>(std::to_string(sum), std::vector<std::uint8_t>{},
                                         std::vector<IResultPointPtr>{}, format);
  };
  // Pictures of different widths, so a shared row buffer or histogram would show.
  std::vector<TBitmap> pictures;
  pictures.push_back(squarePicture(120, 230, 20));
  pictures.push_back(squarePicture(77, 40, 200));
  std::vector<std::string> alone;
  for (const TBitmap& picture : pictures) {
    TScanManager manager(F::CODE_128, nullptr,
                         test::fakeFactory(std::make_shared<test::ReaderLog>(), digest));
    alone.push_back(manager.Scan(picture)->text());
  }

  // Sized before the threads start: each thread then appends only to its own element, and the
  // outer vector never reallocates under them.
  std::vector<std::vector<std::string>> together(pictures.size());
  {
    // The jthread destructors join at the end of this block, so both threads are done before their
    // texts are compared.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      // The index is captured by value because the loop goes on changing it while the thread runs.
      threads.emplace_back([&, i] {
        TScanManager manager(F::CODE_128, nullptr,
                             test::fakeFactory(std::make_shared<test::ReaderLog>(), digest));
        // Repeating with one manager also shows that a scan leaves nothing behind that changes the
        // next one.
        for (int repeat = 0; repeat < 25; ++repeat) {
          together[i].push_back(manager.Scan(pictures[i])->text());
        }
      });
    }
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    for (const std::string& text : together[i]) {
      EXPECT_EQ(text, alone[i]);
    }
  }
}

}  // namespace
}  // namespace tavoli
