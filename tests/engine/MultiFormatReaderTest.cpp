/*
 * Checks which readers the multi-format reader asks, and in what order, mostly with fake readers
 * that write each reset and decode to a shared log. setHints builds the reader list,
 * DecodeWithState walks the current list and builds one if there is none, and the one-argument
 * decode rebuilds the list first. The two-argument decode takes the list as it finds it, even if
 * there is none.
 */
#include "engine/MultiFormatReader.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/Exceptions.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"
#include "tests/support/FakeReader.h"

namespace tavoli {
namespace {

using F = TBarcodeFormat;

const std::vector<F>& kDefaultOrder = test::kDefaultReaderOrder;

// A tiny picture: the fakes never look at it.
struct Picture {
  // Members are initialised in the order they are declared: the binarizer needs the source, and
  // the image takes the binarizer's address, so this order must stay.
  std::shared_ptr<TRGBLuminanceSource> source = std::make_shared<TRGBLuminanceSource>(4, 4);
  THybridBinarizer binarizer{source};
  TBinaryBitmap image{&binarizer};
};

TEST(TMultiFormatReader, ReaderListFollowsTheCatalogueOrders) {
  struct Case {
    std::string name;
    std::unique_ptr<TDecodeHints> hints;
    std::vector<F> expected;
  };

  const auto withFormats = [](std::vector<F> formats) {
    auto hints = std::make_unique<TDecodeHints>();
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::move(formats));
    return hints;
  };
  // Naming formats gives another order than naming none: with all ten named, QR_CODE comes before
  // CODE_39, while the default order has them the other way round. A list that is empty, or names
  // nothing readable, falls back to the default instead of leaving no readers.
  Case cases[] = {
      {"no hints", nullptr, kDefaultOrder},
      {"hints without formats", std::make_unique<TDecodeHints>(), kDefaultOrder},
      {"list order is ignored", withFormats({F::CODE_39, F::QR_CODE}), {F::QR_CODE, F::CODE_39}},
      {"every format",
       withFormats(kDefaultOrder),
       {F::CODE_128, F::CODE_93, F::ITF, F::QR_CODE, F::DATA_MATRIX, F::EAN_13, F::EAN_8, F::UPC_A,
        F::UPC_E, F::CODE_39}},
      {"only formats without a reader", withFormats({F::UPC_EAN_EXTENSION}), kDefaultOrder},
      {"empty list", withFormats({}), kDefaultOrder},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMultiFormatReader reader(test::fakeFactory(std::make_shared<test::ReaderLog>()));
    reader.setHints(c.hints.get());
    EXPECT_EQ(reader.readerFormats(), c.expected);
  }
}

// The formats added later are read by default only by the multi-symbol scan, after the others;
// the first-symbol reader keeps its own list and reads them when they are named.
TEST(TMultiFormatReader, LaterFormatsComeAfterTheOriginalOnes) {
  TMultiFormatReader reader(createCatalogueReader);
  reader.setHints(nullptr);
  EXPECT_EQ(reader.readerFormats(), kDefaultOrder);
  std::vector<F> scanOrder = kDefaultOrder;
  scanOrder.insert(scanOrder.end(),
                   {F::CODABAR, F::DATABAR, F::PDF_417, F::DATABAR_LIMITED, F::DATABAR_EXPANDED});
  EXPECT_EQ(scanReaderOrder(nullptr), scanOrder);

  TDecodeHints hints;
  // PDF_417 is named first yet comes last: the original formats QR_CODE and CODE_39 lead, then the
  // later ones in their own fixed order.
  const std::vector<F> named{F::PDF_417, F::CODABAR, F::CODE_39, F::QR_CODE};
  hints.put(TDecodeHintType::POSSIBLE_FORMATS, named);
  reader.setHints(&hints);
  const std::vector<F> expected{F::QR_CODE, F::CODE_39, F::CODABAR, F::PDF_417};
  EXPECT_EQ(reader.readerFormats(), expected);
  EXPECT_EQ(scanReaderOrder(&named), expected);
}

TEST(TMultiFormatReader, FormatsWithoutAReaderAreLeftOut) {
  // A factory may answer null for a format. Such a format gets no place in the list, so QR_CODE
  // alone remains of the default ten.
  const auto onlyQr = [](F format, const TDecodeHints*) -> std::unique_ptr<IReader> {
    if (format != F::QR_CODE) {
      return nullptr;
    }
    return std::make_unique<test::FakeReader>(format, std::make_shared<test::ReaderLog>(),
                                              test::FakeReader::Decide{});
  };
  TMultiFormatReader reader(onlyQr);
  reader.setHints(nullptr);
  EXPECT_EQ(reader.readerFormats(), std::vector<F>{F::QR_CODE});
}

TEST(TMultiFormatReader, FormatListOfTheWrongKindIsAnInvalidCast) {
  TDecodeHints hints;
  // The hint holds text where a list of formats belongs. The kind is checked while the list is
  // built, so setHints itself throws, before any decode.
  hints.put(TDecodeHintType::POSSIBLE_FORMATS, std::string("QR_CODE"));
  TMultiFormatReader reader(test::fakeFactory(std::make_shared<test::ReaderLog>()));
  EXPECT_THROW(reader.setHints(&hints), EInvalidCastException);
}

TEST(TMultiFormatReader, ResetsEachReaderBeforeAskingItAndStopsAtTheFirstResult) {
  auto log = std::make_shared<test::ReaderLog>();
  TMultiFormatReader reader(
      test::fakeFactory(log, [](F format, TBinaryBitmap&, const TDecodeHints*) {
        return format == F::UPC_E ? test::resultFor(format) : nullptr;
      }));
  reader.setHints(nullptr);
  Picture picture;
  const auto result = reader.DecodeWithState(picture.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->format(), F::UPC_E);
  EXPECT_EQ(log->calls,
            (std::vector<std::string>{"reset CODE_128", "decode CODE_128", "reset UPC_A",
                                      "decode UPC_A", "reset UPC_E", "decode UPC_E"}));
}

TEST(TMultiFormatReader, SuccessfulReaderMovesToTheFrontUntilTheListIsRebuilt) {
  auto log = std::make_shared<test::ReaderLog>();
  int successes = 0;
  TMultiFormatReader reader(
      test::fakeFactory(log, [&successes](F format, TBinaryBitmap&, const TDecodeHints*) {
        // The counter is touched only when EAN_13 is asked, because && stops at a false left side:
        // the first EAN_13 decode succeeds and each later one fails.
        return format == F::EAN_13 && successes++ == 0 ? test::resultFor(format) : nullptr;
      }));
  reader.setHints(nullptr);
  Picture picture;
  ASSERT_NE(reader.DecodeWithState(picture.image), nullptr);
  EXPECT_EQ(reader.readerFormats(),
            (std::vector<F>{F::EAN_13, F::CODE_128, F::UPC_A, F::UPC_E, F::EAN_8, F::CODE_93,
                            F::ITF, F::CODE_39, F::QR_CODE, F::DATA_MATRIX}));

  // The one-argument decode starts again from the fixed order.
  EXPECT_EQ(reader.decode(picture.image), nullptr);
  EXPECT_EQ(reader.readerFormats(), kDefaultOrder);
}

TEST(TMultiFormatReader, DecodeWithHintsBeforeAnyListFindsNothing) {
  auto log = std::make_shared<test::ReaderLog>();
  // Every fake would succeed if asked, so a null result can only mean that no reader was asked.
  TMultiFormatReader reader(test::fakeFactory(
      log, [](F format, TBinaryBitmap&, const TDecodeHints*) { return test::resultFor(format); }));
  TDecodeHints hints;
  Picture picture;
  EXPECT_EQ(reader.decode(picture.image, &hints), nullptr);
  EXPECT_TRUE(log->calls.empty());
  // The hints are kept by address even though nothing was read, so they must outlive their use by
  // the reader.
  EXPECT_EQ(reader.hints(), &hints);

  // DecodeWithState builds the full list first.
  const auto result = reader.DecodeWithState(picture.image);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->format(), F::CODE_128);
}

TEST(TMultiFormatReader, ReaderExceptionsReachTheCaller) {
  TMultiFormatReader reader(test::fakeFactory(
      std::make_shared<test::ReaderLog>(),
      [](F format, TBinaryBitmap&, const TDecodeHints*) -> std::unique_ptr<TReadResult> {
        // A null result means that the next reader is tried; an exception ends the search and must
        // not be swallowed as a miss.
        if (format == F::EAN_13) {
          throw EInvalidCastException();
        }
        return nullptr;
      }));
  Picture picture;
  EXPECT_THROW((void)reader.decode(picture.image), EInvalidCastException);
}

TEST(TMultiFormatReader, FreedReadersFindNothing) {
  auto log = std::make_shared<test::ReaderLog>();
  TMultiFormatReader reader(test::fakeFactory(log));
  reader.setHints(nullptr);
  reader.reset();
  EXPECT_EQ(log->calls.front(), "reset CODE_128");
  EXPECT_EQ(log->calls.size(), 10u);
  reader.FreeReaders();
  // After FreeReaders there is no list at all, which is reported as nullopt and not as an empty
  // vector. The two-argument decode below does not build a new one.
  EXPECT_EQ(reader.readerFormats(), std::nullopt);
  Picture picture;
  EXPECT_EQ(reader.decode(picture.image, reader.hints()), nullptr);
}

}  // namespace
}  // namespace tavoli
