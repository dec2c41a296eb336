/*
 * Checks that a window on a turned picture gives the same pixels as turning the whole picture and
 * cutting the window out. For several angles the full turn serves as the reference, and whole
 * rows, parts of rows and the matrix of the window sources are compared with it pixel by pixel.
 * Mapping points to the picture and back is checked last.
 */
#include "engine/TurnedWindow.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/RGBLuminanceSource.h"

namespace tavoli {
namespace {

// A window's rows are the rows of the whole turned picture, cut where the window lies, and its
// points map to the picture and back.
TEST(TTurnedWindow, ReadsTheTurnedPictureWhereTheWindowLies) {
  constexpr int kWidth = 37;
  constexpr int kHeight = 23;
  std::vector<std::uint8_t> grey(kWidth * kHeight);
  for (std::size_t i = 0; i < grey.size(); ++i) {
    // Neighbours in a row differ by 37 and neighbours in a column by 37 * 37 = 1369, or 114 modulo
    // 251, so reading one pixel off in either direction shows.
    grey[i] = static_cast<std::uint8_t>((i * 37) % 251);
  }
  const auto original =
      std::make_shared<TRGBLuminanceSource>(grey, kWidth, kHeight, TBitmapFormat::Gray8);
  for (const double degrees : {0.0, 30.0, 90.0, 143.0}) {
    SCOPED_TRACE(degrees);
    const TPictureTurn turn(kWidth, kHeight, degrees);
    std::vector<std::uint8_t> whole(static_cast<std::size_t>(turn.pixels()));
    turn.turn(grey.data(), whole.data(), 255);

    // The window starts at column 3 and row 5 of the canvas and leaves 4 columns and 4 rows free
    // at the far sides, so a mistake in either offset can't hide.
    const TTurnedWindow window(turn, 3, 5, turn.width() - 7, turn.height() - 9);
    const auto source = std::make_shared<TTurnedWindowSource>(original, window);
    ASSERT_EQ(source->Width(), window.width());
    ASSERT_EQ(source->Height(), window.height());
    // Parts of rows turned on their own, and copied once the whole window is turned.
    const auto partSource = std::make_shared<TTurnedWindowSource>(original, window);
    const int partWidth = window.width() - 5;
    std::vector<std::uint8_t> part(static_cast<std::size_t>(partWidth));
    std::vector<std::uint8_t> row;
    for (int y = 0; y < window.height(); ++y) {
      // Asking for the matrix halfway makes the upper rows test the turning of single parts and
      // the lower rows the copying from the turned window. It needs a source of its own, since the
      // other one has its matrix asked for at the very first row.
      if (y == window.height() / 2) {
        static_cast<void>(partSource->Matrix());
      }
      partSource->getRowPart(y, 2, partWidth, part.data());
      for (int x = 0; x < partWidth; ++x) {
        // Column x of the part is canvas column x + 5: 3 for the window's left edge and 2 for the
        // start of the part.
        ASSERT_EQ(part[static_cast<std::size_t>(x)],
                  whole[static_cast<std::size_t>(y + 5) * static_cast<std::size_t>(turn.width()) +
                        static_cast<std::size_t>(x + 5)])
            << "part " << x << "," << y;
      }
      const auto pixels = source->getRow(y, row);
      const auto matrixRow = source->Matrix().subspan(
          static_cast<std::size_t>(y) * static_cast<std::size_t>(window.width()),
          static_cast<std::size_t>(window.width()));
      for (int x = 0; x < window.width(); ++x) {
        const std::uint8_t expected =
            whole[static_cast<std::size_t>(y + 5) * static_cast<std::size_t>(turn.width()) +
                  static_cast<std::size_t>(x + 3)];
        ASSERT_EQ(pixels[static_cast<std::size_t>(x)], expected) << x << "," << y;
        ASSERT_EQ(matrixRow[static_cast<std::size_t>(x)], expected) << x << "," << y;
      }
    }

    // Window point (4, 6) is canvas point (4 + 3, 6 + 5) = (7, 11), so both calls must lead to the
    // same place in the picture.
    const TPictureTurn::TPoint inPicture = window.toOriginal(4.0f, 6.0f);
    const TPictureTurn::TPoint onCanvas = turn.toOriginal(7.0f, 11.0f);
    EXPECT_NEAR(inPicture.x, onCanvas.x, 1e-3f);
    EXPECT_NEAR(inPicture.y, onCanvas.y, 1e-3f);
    const TPictureTurn::TPoint back = window.toWindow(inPicture.x, inPicture.y);
    EXPECT_NEAR(back.x, 4.0f, 1e-3f);
    EXPECT_NEAR(back.y, 6.0f, 1e-3f);
  }
}

}  // namespace
}  // namespace tavoli
