#include "engine/Datamatrix/Internal/EdgeFitter.h"

#include <gtest/gtest.h>

#include "engine/Common/BitMatrix.h"

namespace tavoli::Datamatrix::Internal {
namespace {

TEST(TEdgeFitter, SteadyChangesCountModulesButNotARaggedEdgesFlicker) {
  // Top rows: modules four pixels wide, alternating. Below: a solid edge whose boundary steps a
  // pixel up and down from one column to the next, as a binarizer leaves a slanted edge.
  Common::TBitMatrix picture(120, 40);
  for (int x = 0; x < 120; ++x) {
    if ((x / 4) % 2 == 1) {
      picture.setRegion(x, 0, 1, 10);
    }
    const int edge = 20 + x % 2;
    picture.setRegion(x, edge, 1, 40 - edge);
  }
  const TEdgeFitter fitter(picture);
  // 29 boundaries between 30 modules lie within (0.5, 119.5).
  EXPECT_EQ(fitter.changesAlong({0.5, 5.5}, {119.5, 5.5}), 29);
  EXPECT_EQ(fitter.changesAlong({0.5, 5.5}, {119.5, 5.5}, 3), 29);
  // A line grazing the ragged edge: dark under even columns, light under odd ones.
  EXPECT_GT(fitter.changesAlong({0.5, 20.5}, {119.5, 20.5}), 100);
  EXPECT_EQ(fitter.changesAlong({0.5, 20.5}, {119.5, 20.5}, 3), 0);
}

}  // namespace
}  // namespace tavoli::Datamatrix::Internal
