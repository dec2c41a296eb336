/*
 * Checks how a result read on a turned or mirrored picture is put back: its points are mapped and
 * its ORIENTATION is updated. turnResultBack takes the mapping and the angle from its caller,
 * while the linear readers' turnBack and mirrorEndsBack need just a size. Null points keep their
 * place in the list throughout.
 */
#include "engine/ResultTurn.h"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/OneD/OneDReader.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli {
namespace {

// Tells a missing orientation from a stored 0. Metadata of another type under this key makes the
// reference cast throw, which fails the test.
std::optional<int> orientationOf(const TReadResult& result) {
  const TResultMetaData* meta = result.ResultMetaData();
  if (meta == nullptr || !meta->contains(TResultMetadataType::ORIENTATION)) {
    return std::nullopt;
  }
  return dynamic_cast<const TIntegerMetadata&>(*meta->at(TResultMetadataType::ORIENTATION)).Value();
}

// A read with the points (1, 2), a null one (a caller may hand one in) and (3, 4).
TReadResult readWithNullPoint(std::optional<int> orientation) {
  TReadResult result("text", {},
                     {TResultPointHelpers::CreateResultPoint(1.0f, 2.0f), nullptr,
                      TResultPointHelpers::CreateResultPoint(3.0f, 4.0f)},
                     TBarcodeFormat::CODE_128);
  // Without a value the key stays absent, so the case with nothing stored really starts from no
  // orientation.
  if (orientation) {
    result.putMetadata(TResultMetadataType::ORIENTATION,
                       TResultMetaData::CreateIntegerMetadata(*orientation));
  }
  return result;
}

// The new orientation is stored plus degrees, brought into 0 to 359, with a missing value counting
// as 0. So 725 − 23 = 702 becomes 342, and −90 becomes 270 even when the turn is 0.
TEST(ResultTurn, MapsEachPointKeepsNullOnesAndAddsTheTurn) {
  struct Case {
    const char* name;
    std::optional<int> stored;
    std::int64_t degrees;
    int expected;
  };

  const Case cases[] = {{"none stored", std::nullopt, 270, 270},
                        {"past a full turn", 100, 270, 10},
                        {"turned back", std::nullopt, -45, 315},
                        {"a stored value past a turn", 725, -23, 342},
                        {"a negative stored value", -90, 0, 270}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TReadResult result = readWithNullPoint(c.stored);
    // This mapping takes (1, 2) to (8, 1) and (3, 4) to (6, 3).
    turnResultBack(result, c.degrees, [](float x, float y) {
      return std::array<float, 2>{10.0f - y, x};
    });
    const auto& points = result.resultPoints();
    ASSERT_EQ(points.size(), 3u);
    ASSERT_NE(points[0], nullptr);
    EXPECT_EQ(points[0]->x(), 8.0f);
    EXPECT_EQ(points[0]->y(), 1.0f);
    EXPECT_EQ(points[1], nullptr);
    ASSERT_NE(points[2], nullptr);
    EXPECT_EQ(points[2]->x(), 6.0f);
    EXPECT_EQ(points[2]->y(), 3.0f);
    EXPECT_EQ(orientationOf(result), c.expected);
  }
}

// The linear readers' quarter turn and mirrored rows go through results whose points they did
// not make themselves: a null point must pass, not be read.
TEST(ResultTurn, LinearReadersPutBackReadsWithANullPoint) {
  TReadResult turned = readWithNullPoint(std::nullopt);
  OneD::TOneDReader::turnBack(turned, 20);
  EXPECT_EQ(turned.resultPoints()[1], nullptr);
  // The new x is size − 1 − y: 20 − 1 − 2 = 17.
  EXPECT_EQ(turned.resultPoints()[0]->x(), 17.0f);
  EXPECT_EQ(orientationOf(turned), 270);

  TReadResult mirrored("text", {}, {nullptr, TResultPointHelpers::CreateResultPoint(3.0f, 4.0f)},
                       TBarcodeFormat::CODE_128);
  OneD::TOneDReader::mirrorEndsBack(mirrored, 10);
  EXPECT_EQ(mirrored.resultPoints()[0], nullptr);
  // Mirroring counts from the last pixel: 10 − 1 − 3 = 6.
  EXPECT_EQ(mirrored.resultPoints()[1]->x(), 6.0f);
}

}  // namespace
}  // namespace tavoli
