#include "tests/support/ModuleRendering.h"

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
      const double mx = (c * dx + s * dy) / static_cast<double>(scale) + halfWidth;
      const double my = (-s * dx + c * dy) / static_cast<double>(scale) + halfHeight;
      if (mx >= 0 && my >= 0 && mx < modules.width() && my < modules.height() &&
          modules.getBit(static_cast<int>(mx), static_cast<int>(my))) {
        picture.setBit(px, py, true);
      }
    }
  }
  return picture;
}

}  // namespace tavoli::test
