/*
 * Checks withOutlines, which draws the outlines of found symbols into a copy of a picture. Plain
 * white pictures are used, so a pixel that is no longer white was drawn on. One test probes both
 * sides of a line at different display scales, the other passes symbols that must leave the
 * picture as it was.
 */
#include "app/SymbolOutlines.h"

#include <limits>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <gtest/gtest.h>

#include "tests/app/QtPrinters.h"

namespace tavoli::app {
namespace {

// The corners run clockwise from the top left, with y growing downwards.
Barcode square(float left, float top, float side) {
  Barcode barcode;
  barcode.format = BarcodeFormat::QR_CODE;
  barcode.position = {Point{left, top}, Point{left + side, top}, Point{left + side, top + side},
                      Point{left, top + side}};
  return barcode;
}

QImage whitePicture(int side) {
  QImage picture(side, side, QImage::Format_RGB888);
  picture.fill(Qt::white);
  return picture;
}

TEST(SymbolOutlines, LineWidthFollowsTheScaleThePictureIsShownAt) {
  struct Case {
    const char* name;
    int pictureSide;
    int shownSide;
    int offLine;  // picture pixels from the top edge's middle
    bool drawn;
  };

  // 2.5 screen pixels wide: 25 picture pixels at a tenth, 1.25 at twice the size.
  const Case cases[] = {
      {"shrunk, inside the line", 1000, 100, 11, true},
      {"shrunk, beside the line", 1000, 100, 15, false},
      {"enlarged, on the line", 100, 200, 0, true},
      {"enlarged, beside the line", 100, 200, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const float quarter = static_cast<float>(c.pictureSide) / 4.0f;
    const std::vector<Barcode> barcodes = {square(quarter, quarter, 2.0f * quarter)};
    const QImage drawn =
        withOutlines(whitePicture(c.pictureSide), barcodes, QSize(c.shownSide, c.shownSide));
    // The display size affects the line width only; the result keeps the picture's own size.
    ASSERT_EQ(drawn.size(), QSize(c.pictureSide, c.pictureSide));
    const int middle = c.pictureSide / 2;
    const int edge = c.pictureSide / 4;
    // The edge lies between two pixel rows, hence the extra 1 above it. In the first case the edge
    // is at 250 and the rows are 261 and 238, both with centres 11.5 away, inside the half width
    // of 12.5. An offset of 15 puts them 15.5 away, outside it.
    for (const QPoint point :
         {QPoint(middle, edge + c.offLine), QPoint(middle, edge - c.offLine - 1)}) {
      SCOPED_TRACE(testing::PrintToString(point));
      EXPECT_EQ(drawn.pixelColor(point) != QColor(Qt::white), c.drawn);
    }
  }
}

TEST(SymbolOutlines, JoinedMessagesAndBrokenOutlinesAreNotDrawn) {
  Barcode joined = square(10, 10, 30);
  joined.structuredAppend = StructuredAppend{0, 2, 5, {1, 2}};
  Barcode notFinite = square(10, 10, 30);
  // One bad coordinate out of eight is enough to drop the whole outline.
  notFinite.position[2].x = std::numeric_limits<float>::quiet_NaN();
  // These coordinates are finite, so a check for NaN and infinity alone would let them through.
  Barcode farAway = square(1e30f, -1e30f, 1e30f);
  const QImage white = whitePicture(50).convertToFormat(QImage::Format_RGB32);
  for (const Barcode& barcode : {joined, notFinite, farAway}) {
    const std::vector<Barcode> barcodes = {barcode};
    EXPECT_TRUE(withOutlines(white, barcodes, QSize(50, 50)) == white);
  }
  // A null picture stays null.
  EXPECT_TRUE(withOutlines(QImage(), {}, QSize(50, 50)).isNull());
}

}  // namespace
}  // namespace tavoli::app
