/*
 * Draws module grids as pixel matrices. renderModules scales upright grids by whole pixels, module
 * by module. renderRotated and drawTurned go the other way: they visit picture pixels, turn each
 * centre back into module coordinates and look up the module there, so no pixel inside the turned
 * grid is left out. drawTurned works on an existing canvas, which lets a test put several symbols
 * or a background in one picture.
 */
#include "tests/support/ModuleRendering.h"

#include <algorithm>
#include <cmath>

namespace tavoli::test {

Common::TBitMatrix renderModules(const Common::TBitMatrix& modules, int scale, int quietZone) {
  Common::TBitMatrix picture((modules.width() + 2 * quietZone) * scale,
                             (modules.height() + 2 * quietZone) * scale);
  for (int y = 0; y < modules.height(); ++y) {
    for (int x = 0; x < modules.width(); ++x) {
      if (modules.getBit(x, y)) {
        picture.setRegion((x + quietZone) * scale, (y + quietZone) * scale, scale, scale);
      }
    }
  }
  return picture;
}

Common::TBitMatrix renderRotated(const Common::TBitMatrix& modules, float scale, float degrees,
                                 int canvasWidth, int canvasHeight) {
  Common::TBitMatrix picture(canvasWidth, canvasHeight);
  const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const double centreX = canvasWidth / 2.0;
  const double centreY = canvasHeight / 2.0;
  const double halfWidth = modules.width() / 2.0;
  const double halfHeight = modules.height() / 2.0;
  for (int py = 0; py < canvasHeight; ++py) {
    for (int px = 0; px < canvasWidth; ++px) {
      // Turn the pixel centre back into module coordinates.
      const double dx = px + 0.5 - centreX;
      const double dy = py + 0.5 - centreY;
      // The inverse of the clockwise turn, then the scale, then a shift to the grid's corner. At
      // 90 degrees and scale 2, a pixel 10 to the right of the centre lands 5 modules above the
      // grid's middle, so the grid's top shows on the right.
      const double mx = (c * dx + s * dy) / static_cast<double>(scale) + halfWidth;
      const double my = (-s * dx + c * dy) / static_cast<double>(scale) + halfHeight;
      // The sign is tested before the cast, which cuts toward zero: -0.5 would otherwise count as
      // module 0 and smear the edge outwards.
      if (mx >= 0 && my >= 0 && mx < modules.width() && my < modules.height() &&
          modules.getBit(static_cast<int>(mx), static_cast<int>(my))) {
        picture.setBit(px, py, true);
      }
    }
  }
  return picture;
}

Quadrilateral drawTurned(Common::TBitMatrix& canvas, const Common::TBitMatrix& modules, float scale,
                         float degrees, float centreX, float centreY, int quietZone) {
  // Must be read before the clamp on the next line, which erases the sign that asks for dark
  // modules only.
  const bool inkOnly = quietZone < 0;
  quietZone = std::max(quietZone, 0);
  const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  const double halfWidth = modules.width() / 2.0;
  const double halfHeight = modules.height() / 2.0;
  const double step = static_cast<double>(scale);
  // Module coordinates to picture coordinates and back.
  const auto toPicture = [&](double mx, double my) {
    const double a = (mx - halfWidth) * step;
    const double b = (my - halfHeight) * step;
    return Point{static_cast<float>(static_cast<double>(centreX) + c * a - s * b),
                 static_cast<float>(static_cast<double>(centreY) + s * a + c * b)};
  };
  // hypot gives the distance from the grid's centre to its corner, so the box holds the grid at
  // any angle. A 10 × 10 grid with quietZone 2 at scale 3 gives (7.07 + 2 + 1) * 3, about 30
  // pixels. Clipping the box to the canvas lets a symbol hang over the edge.
  const double reach = (std::hypot(halfWidth, halfHeight) + quietZone + 1) * step;
  const int left = std::max(0, static_cast<int>(static_cast<double>(centreX) - reach));
  const int right =
      std::min(canvas.width() - 1, static_cast<int>(static_cast<double>(centreX) + reach));
  const int top = std::max(0, static_cast<int>(static_cast<double>(centreY) - reach));
  const int bottom =
      std::min(canvas.height() - 1, static_cast<int>(static_cast<double>(centreY) + reach));
  for (int py = top; py <= bottom; ++py) {
    for (int px = left; px <= right; ++px) {
      const double dx = px + 0.5 - static_cast<double>(centreX);
      const double dy = py + 0.5 - static_cast<double>(centreY);
      const double mx = (c * dx + s * dy) / step + halfWidth;
      const double my = (-s * dx + c * dy) / step + halfHeight;
      // Pixels beyond the quiet zone keep what the canvas held. In the dark-only mode quietZone is
      // 0 by now, so the limit is the grid itself.
      if (mx < -quietZone || my < -quietZone || mx >= modules.width() + quietZone ||
          my >= modules.height() + quietZone) {
        continue;
      }
      const bool dark = mx >= 0 && my >= 0 && mx < modules.width() && my < modules.height() &&
                        modules.getBit(static_cast<int>(mx), static_cast<int>(my));
      if (dark || !inkOnly) {
        canvas.setBit(px, py, dark);
      }
    }
  }
  const auto w = static_cast<double>(modules.width());
  const auto h = static_cast<double>(modules.height());
  // These are outer edges, not module centres, and are not clipped, so a corner may lie off the
  // canvas.
  return {toPicture(0.0, 0.0), toPicture(w, 0.0), toPicture(w, h), toPicture(0.0, h)};
}

}  // namespace tavoli::test
