/*
 * Checks the scanning that linear readers share: the helpers that measure runs, and how decode
 * picks rows, tries each one both ways round, waits for further rows and turns the picture. Most
 * decode tests pair a binarizer whose rows are all alike with a fake reader that records its calls
 * or answers from a script, so the outcome depends on the scan and not on any symbology. The fake
 * readers keep state between calls, so each decode under test gets a new one. The last test runs a
 * real Code 128 reader on a drawn picture.
 */
#include "engine/OneD/OneDReader.h"

#include <array>
#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BinaryBitmap.h"
#include "engine/OneD/Code128Reader.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"
#include "tests/support/LinearSymbols.h"

namespace tavoli::OneD {
namespace {

// A binarizer whose every row holds one black pixel at `marker` (none when marker < 0).
class MarkerBinarizer final : public TBinarizer {
 public:
  MarkerBinarizer(TLuminanceSourcePtr source, int marker)
      : TBinarizer(std::move(source)), FMarker(marker) {}

  // Each row of the picture is reported as readable, whatever y is, so the scan alone decides
  // which rows get tried. A row that is already wide enough is reused and has to be cleared first,
  // or black pixels from its last use would stay beside the marker.
  bool GetBlackRow(int y, Common::TBitArray& row) override {
    (void)y;
    if (row.Size() < Width()) {
      row = Common::TBitArray(Width());
    } else {
      row.clear();
    }
    if (FMarker >= 0) {
      row.SetBit(FMarker, true);
    }
    return true;
  }

  std::unique_ptr<Common::TBitMatrix> BlackMatrix() override { return nullptr; }

  // The marker keeps its column for the new source, so a turned picture also shows its black pixel
  // at x = FMarker, whatever a real rotation would have done to it.
  std::unique_ptr<TBinarizer> createBinarizer(TLuminanceSourcePtr source) const override {
    return std::make_unique<MarkerBinarizer>(std::move(source), FMarker);
  }

 private:
  int FMarker;
};

// Records the rows it is given; answers on rows `width` bits wide whose black pixel sits at
// `foundAt`, with points (foundAt, row) and (foundAt + 2, row) and the optional orientation.
class ProbeReader final : public TOneDReader {
 public:
  // With the defaults no row can match, so the reader refuses each attempt and only keeps a record
  // of them.
  int width = -1;
  int foundAt = -1;
  std::optional<int> orientation;
  std::vector<int> rows;
  std::vector<bool> sawCallback;

  std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                         const TDecodeHints* hints) override {
    rows.push_back(rowNumber);
    sawCallback.push_back(resultPointCallback(hints) != nullptr);
    // The exact width tells the upright picture from the turned one, and the position of the first
    // black pixel tells a row as it is from its mirror image.
    if (row.Size() != width || foundAt < 0 || row.getNextSet(0) != foundAt) {
      return nullptr;
    }
    const auto y = static_cast<float>(rowNumber);
    // The third point is the same for every row. It shows whether a mapping touches just the two
    // ends of the symbol or all the points.
    auto result = std::make_unique<TReadResult>(
        "probe", std::vector<std::uint8_t>{},
        std::vector<IResultPointPtr>{
            TResultPointHelpers::CreateResultPoint(static_cast<float>(foundAt), y),
            TResultPointHelpers::CreateResultPoint(static_cast<float>(foundAt + 2), y),
            TResultPointHelpers::CreateResultPoint(1.0f, 2.0f)},
        TBarcodeFormat::CODE_128);
    if (orientation) {
      result->putMetadata(TResultMetadataType::ORIENTATION,
                          TResultMetaData::CreateIntegerMetadata(*orientation));
    }
    return result;
  }
};

// Only the dimensions matter here, since MarkerBinarizer never looks at the pixels.
std::shared_ptr<const TLuminanceSource> blankSource(int width, int height) {
  return std::make_shared<TRGBLuminanceSource>(width, height);
}

// Widths are compared in units of 1/256: the total of the runs times 256, divided by the total of
// the pattern, gives the size of one module. A run that is off by more than the scaled limit, or a
// total smaller than the pattern's (3 against 4), gives INT_MAX. Otherwise the mismatches are
// summed and divided by the total of the runs.
TEST(TOneDReader, PatternVarianceScoresRunsInFixedPoint) {
  struct Case {
    const char* name;
    std::vector<int> counters;
    std::vector<int> pattern;
    int limit;
    int expected;
  };

  // The last case fails on a single run: a limit of 100 allows (100 * 535) >> 8 = 208, and the
  // sixth run is off by 5 * 256 - 2 * 535 = 210.
  const Case cases[] = {
      {"exact double width", {2, 2, 2}, {1, 1, 1}, 179, 0},
      {"runs shorter than the pattern", {1, 1, 1}, {1, 2, 1}, 179, INT_MAX},
      {"one run over the limit", {3, 2, 1}, {2, 2, 2}, 179, INT_MAX},
      // Unit 256: mismatches 256, 0, 256 under a limit of 256 average 512 / 6.
      {"within a wide limit", {3, 2, 1}, {2, 2, 2}, 256, 85},
      {"only the first runs of a longer pattern",
       {2, 3, 3, 1, 1, 1},
       {2, 3, 3, 1, 1, 1, 2},
       179,
       0},
      // Unit (23 * 256) div 11 = 535, per-run limit (179 * 535) >> 8 = 374: mismatches 46, 23,
      // 46, 46, 46, 210 sum to 417, and 417 div 23 = 18.
      {"truncating integer steps", {4, 2, 4, 4, 4, 5}, {2, 1, 2, 2, 2, 2}, 179, 18},
      {"same runs under a per-run limit of 100",
       {4, 2, 4, 4, 4, 5},
       {2, 1, 2, 2, 2, 2},
       100,
       INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TOneDReader::patternVariance(c.counters, c.pattern, c.limit), c.expected);
  }
}

TEST(TOneDReader, RecordPatternCountsRunsUpToTheRowEnd) {
  const Common::TBitArray row = test::rowFromModules("1101000111", 1, 0);

  struct Case {
    const char* name;
    int start;
    std::size_t runs;
    bool ok;
    std::vector<int> counters;
  };

  // A last run that is ended by the row's edge counts as complete, but a run that never starts
  // makes the call fail, with the runs counted so far left in place and the rest at zero.
  const Case cases[] = {
      {"all runs inside the row", 0, 4, true, {2, 1, 1, 3}},
      {"last run touches the end", 0, 5, true, {2, 1, 1, 3, 3}},
      {"row ends before the last run", 0, 6, false, {2, 1, 1, 3, 3, 0}},
      {"starting on white", 2, 3, true, {1, 1, 3}},
      {"start past the end", 10, 2, false, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with 7 so that counters left over from an earlier call would show up: the helper has
    // to zero them itself, even when the start is past the end.
    std::vector<int> counters(c.runs, 7);
    EXPECT_EQ(TOneDReader::recordPattern(row, c.start, counters), c.ok);
    EXPECT_EQ(counters, c.counters);
  }
}

TEST(TOneDReader, TriesRowsFromTheMiddleOutwardsUntilOneFallsOutside) {
  struct Case {
    int height;
    std::vector<int> rows;
  };

  // The scan starts at height / 2 and moves out in steps of 5, the smaller row number first. For
  // height 10 that is 5, then 0, and then 10 is outside and ends it; for 23 the row after 21 would
  // be -4.
  const Case cases[] = {
      {1, {0}},
      {10, {5, 0}},
      {11, {5, 0, 10}},
      {23, {11, 6, 16, 1, 21}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.height);
    MarkerBinarizer binarizer(blankSource(8, c.height), -1);
    TBinaryBitmap image(&binarizer);
    ProbeReader reader;
    EXPECT_EQ(reader.decode(image), nullptr);
    std::vector<int> expected;
    // As the reader refuses everything, both attempts on a row are made before the next row is
    // fetched.
    for (const int row : c.rows) {
      expected.push_back(row);  // read as it is
      expected.push_back(row);  // and mirrored
    }
    EXPECT_EQ(reader.rows, expected);
  }
}

// Reads the text the script gives for a row (on its forward attempt; "A+12" is "A" with the
// add-on "12"), and may ask for a second row as the weakly checked symbologies do, or for more
// rows while a read has no add-on, as the EAN/UPC readers do.
class ScriptedReader final : public TOneDReader {
 public:
  ScriptedReader(std::map<int, std::string> script, bool secondRow, bool addOns = false)
      : FScript(std::move(script)), FSecondRow(secondRow), FAddOns(addOns) {}

  [[nodiscard]] bool needsSecondRow() const noexcept override { return FSecondRow; }

  // Asks for more rows only while the result has no add-on, so a read that already carries one can
  // be returned at once.
  [[nodiscard]] bool mayShowMore(const TReadResult& result) const override {
    return FAddOns && describeMore(result).empty();
  }

  [[nodiscard]] std::string describeMore(const TReadResult& result) const override {
    const TResultMetaData* meta = result.ResultMetaData();
    // A result has no metadata object at all until something is put into it, so the null check
    // comes before the lookup.
    if (meta == nullptr || !meta->contains(TResultMetadataType::UPC_EAN_EXTENSION)) {
      return {};
    }
    return dynamic_cast<const TStringMetadata&>(*meta->at(TResultMetadataType::UPC_EAN_EXTENSION))
        .Value();
  }

  std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray&,
                                         const TDecodeHints*) override {
    // Flipped before the lookup, so the very first call counts as forward and no two calls in a
    // row can both answer. Without this one row could give its text on both attempts and pass for
    // two rows.
    FForward = !FForward;
    const auto it = FScript.find(rowNumber);
    if (!FForward || it == FScript.end()) {
      return nullptr;
    }
    const auto y = static_cast<float>(rowNumber);
    const std::size_t plus = it->second.find('+');
    // Without a '+' the position is npos, and substr then takes the whole entry as the text.
    auto result = std::make_unique<TReadResult>(
        it->second.substr(0, plus), std::vector<std::uint8_t>{},
        std::vector<IResultPointPtr>{TResultPointHelpers::CreateResultPoint(0.0f, y),
                                     TResultPointHelpers::CreateResultPoint(4.0f, y)},
        TBarcodeFormat::ITF);
    if (plus != std::string::npos) {
      result->putMetadata(TResultMetadataType::UPC_EAN_EXTENSION,
                          TResultMetaData::CreateStringMetadata(it->second.substr(plus + 1)));
    }
    return result;
  }

 private:
  std::map<int, std::string> FScript;
  bool FSecondRow;
  bool FAddOns;
  bool FForward = false;  // the attempts alternate: forward, then mirrored
};

TEST(TOneDReader, WeaklyCheckedReadsWaitForASecondRow) {
  struct Case {
    const char* name;
    std::map<int, std::string> script;  // rows are tried in the order 11, 6, 16, 1, 21
    bool secondRow;
    std::optional<std::pair<std::string, float>> expected;  // text, y of its points
  };

  // The result returned is the earlier of the two matching reads, as its y shows: B on rows 6 and
  // 16 comes back with y = 6. The matching rows need not follow each other, since A on 11 and 21
  // still counts with B read in between.
  const Case cases[] = {
      {"first read wins without the rule", {{11, "A"}, {6, "B"}, {16, "B"}}, false, {{"A", 11.0f}}},
      {"the first text seen twice wins", {{11, "A"}, {6, "B"}, {16, "B"}}, true, {{"B", 6.0f}}},
      {"a text seen on one row only", {{11, "A"}, {6, "B"}}, true, std::nullopt},
      {"the same text again later", {{11, "A"}, {6, "B"}, {21, "A"}}, true, {{"A", 11.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkerBinarizer binarizer(blankSource(8, 23), -1);
    TBinaryBitmap image(&binarizer);
    ScriptedReader reader(c.script, c.secondRow);
    const auto result = reader.decode(image);
    if (!c.expected) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), c.expected->first);
    EXPECT_EQ(result->resultPoints()[0]->y(), c.expected->second);
  }
}

TEST(TOneDReader, AReadWithoutItsAddOnWaitsForRowsThatShowIt) {
  struct Case {
    const char* name;
    std::map<int, std::string> script;  // rows are tried in the order 101, 96, 106, 91, 111, …
    std::string text;
    std::string addOn;
  };

  // An add-on is taken only when two later rows show it with the same text as the first read; if
  // none qualifies, the first read is returned without one. The wait is bounded: row 136 is 7
  // steps of 5 from the middle and is still reached, while row 166, 13 steps away, is not.
  const Case cases[] = {
      {"the add-on on two later rows", {{101, "A"}, {96, "A+12"}, {106, "A+12"}}, "A", "12"},
      {"an add-on on one row only", {{101, "A"}, {96, "A+74"}}, "A", ""},
      {"another text's add-on", {{101, "A"}, {96, "B+12"}, {106, "B+12"}}, "A", ""},
      {"the first read has it", {{101, "A+12"}, {96, "A"}}, "A", "12"},
      // The first read at the top of a symbol below the middle: the add-on's shorter bars start
      // seven rows further down, and the rows above the middle are tried in between.
      {"the add-on seven rows down", {{101, "A"}, {136, "A+12"}, {141, "A+12"}}, "A", "12"},
      {"the add-on too far down", {{101, "A"}, {166, "A+12"}, {171, "A+12"}}, "A", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkerBinarizer binarizer(blankSource(8, 203), -1);
    TBinaryBitmap image(&binarizer);
    ScriptedReader reader(c.script, false, true);
    const auto result = reader.decode(image);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text(), c.text);
    EXPECT_EQ(reader.describeMore(*result), c.addOn);
  }
}

TEST(TOneDReader, MirroredFindMapsItsEndsBackAndHidesTheCallback) {
  // The black pixel at 2 of a 10-pixel row sits at 7 once the row is mirrored.
  MarkerBinarizer binarizer(blankSource(10, 3), 2);
  TBinaryBitmap image(&binarizer);
  ProbeReader reader;
  // The forward attempt sees the pixel at 2 and is refused, so only the mirrored attempt on the
  // middle row, row 1, can succeed.
  reader.width = 10;
  reader.foundAt = 7;
  TDecodeHints hints;
  int calls = 0;
  hints.put(
      TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
      std::make_shared<TResultPointEventObject>([&calls](const IResultPointPtr&) { ++calls; }));

  const auto result = reader.decode(image, &hints);
  ASSERT_NE(result, nullptr);
  // The mirrored attempt gets hints without the callback, as points reported from it would have
  // mirrored positions. The caller's own hints must still hold the callback afterwards.
  EXPECT_EQ(reader.sawCallback, (std::vector<bool>{true, false}));
  EXPECT_NE(resultPointCallback(&hints), nullptr);
  const auto& points = result->resultPoints();
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0]->x(), 2.0f);  // 10 - 7 - 1
  EXPECT_EQ(points[1]->x(), 0.0f);  // 10 - 9 - 1
  EXPECT_EQ(points[0]->y(), 1.0f);
  EXPECT_EQ(points[2]->x(), 1.0f);  // further points stay as found
}

TEST(TOneDReader, TurnedPassOnlyUnderTryHarderAndMapsPointsBack) {
  // 20 x 12: only the turned picture (12 wide) has rows the probe accepts.
  MarkerBinarizer binarizer(blankSource(20, 12), 3);
  TBinaryBitmap image(&binarizer);

  struct Case {
    const char* name;
    bool tryHarder;
    bool withoutRotation;
    std::optional<int> storedOrientation;
    std::optional<int> expected;
  };

  // The turned pass adds 270 degrees to an orientation the reader has already stored, modulo 360:
  // 90 + 270 gives 0. The two cases without an expected value must find nothing, since the upright
  // rows are 20 wide and the probe wants 12.
  const Case cases[] = {
      {"no hint", false, false, std::nullopt, std::nullopt},
      {"rotation refused", true, true, std::nullopt, std::nullopt},
      {"try harder", true, false, std::nullopt, 270},
      {"orientation already 90", true, false, 90, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProbeReader reader;
    reader.width = 12;
    reader.foundAt = 3;
    reader.orientation = c.storedOrientation;
    TDecodeHints hints;
    if (c.tryHarder) {
      hints.put(TDecodeHintType::TRY_HARDER);
    }
    if (c.withoutRotation) {
      hints.put(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
    }
    const auto result = reader.decode(image, &hints);
    if (!c.expected) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    ASSERT_NE(result, nullptr);
    const auto* meta = result->ResultMetaData();
    ASSERT_NE(meta, nullptr);
    const auto* orientation =
        dynamic_cast<const TIntegerMetadata*>(meta->at(TResultMetadataType::ORIENTATION).get());
    ASSERT_NE(orientation, nullptr);
    EXPECT_EQ(orientation->Value(), *c.expected);
    // Found on row 10 of the turned picture (20 high) at x = 3: (20 - 10 - 1, 3) in the input.
    const auto& points = result->resultPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0]->x(), 9.0f);
    EXPECT_EQ(points[0]->y(), 3.0f);
    EXPECT_EQ(points[1]->y(), 5.0f);
    // Unlike the mirrored case, turning back applies to every point: the probe's third point (1,
    // 2) becomes (20 - 2 - 1, 1).
    EXPECT_EQ(points[2]->x(), 20.0f - 2.0f - 1.0f);
    EXPECT_EQ(points[2]->y(), 1.0f);
  }
}

// The upright pass comes first and succeeds here, so the turned pass must not leave its mark: the
// result has no metadata at all.
TEST(TOneDReader, UprightFindUnderTryHarderCarriesNoOrientation) {
  MarkerBinarizer binarizer(blankSource(12, 20), 3);
  TBinaryBitmap image(&binarizer);
  ProbeReader reader;
  reader.width = 12;
  reader.foundAt = 3;
  TDecodeHints hints;
  hints.put(TDecodeHintType::TRY_HARDER);
  const auto result = reader.decode(image, &hints);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ResultMetaData(), nullptr);
}

TEST(TOneDReader, ReadsARenderedVerticalSymbolInTheInputFrame) {
  // zint's Code 128 modules for "Hello".
  const std::string modules = test::modulesFromHex("D2 18 A2 C8 65 0C A1 1E B2 86 3A C");
  const Platform::TBitmap picture = test::renderLinear(modules, 2, 30, 10, true);
  const auto image = test::binaryBitmapOf(picture);
  TCode128Reader reader;
  TDecodeHints hints;
  // The symbol's bars are stacked down the picture, so no upright row crosses them all. This first
  // call proves that the find below comes from the turned pass.
  EXPECT_EQ(reader.decode(*image, &hints), nullptr);
  hints.put(TDecodeHintType::TRY_HARDER);
  const auto result = reader.decode(*image, &hints);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->text(), "Hello");
  const auto& points = result->resultPoints();
  ASSERT_EQ(points.size(), 2u);
  // The symbol runs down the picture from y = 20 (ten quiet modules of 2 pixels).
  EXPECT_GE(points[0]->x(), 0.0f);
  EXPECT_LT(points[0]->x(), 30.0f);
  // The first point lies in the middle of the start character, which is 11 modules or 22 pixels
  // long, hence 11 pixels past the quiet zone.
  EXPECT_NEAR(points[0]->y(), 20.0f + 11.0f, 2.0f);
  // The second point has to lie further down, before the quiet zone at the bottom; swapped or
  // unmapped ends would fail here.
  EXPECT_GT(points[1]->y(), points[0]->y());
  EXPECT_LT(points[1]->y(), static_cast<float>(picture.Height()) - 20.0f);
}

}  // namespace
}  // namespace tavoli::OneD
