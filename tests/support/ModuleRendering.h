// Pictures of module grids, upright or turned, for the QR and Data Matrix tests alike: a picture
// knows nothing of the symbol it shows.
#pragma once

#include "engine/Common/BitMatrix.h"

namespace tavoli::test {

// A picture of the grid: each module `scale` pixels square, `quietZone` light modules around.
[[nodiscard]] Common::TBitMatrix renderModules(const Common::TBitMatrix& modules, int scale,
                                               int quietZone);

// A picture of the grid turned by `degrees` about its centre at `scale` pixels per module, centred
// on a canvasWidth × canvasHeight light picture, each pixel taking the module under its centre.
[[nodiscard]] Common::TBitMatrix renderRotated(const Common::TBitMatrix& modules, float scale,
                                               float degrees, int canvasWidth, int canvasHeight);

// The same on a square canvas of side `canvas`.
[[nodiscard]] inline Common::TBitMatrix renderRotated(const Common::TBitMatrix& modules,
                                                      float scale, float degrees, int canvas) {
  return renderRotated(modules, scale, degrees, canvas, canvas);
}

}  // namespace tavoli::test
