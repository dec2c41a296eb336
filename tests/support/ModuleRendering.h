// Pictures of module grids, upright or turned, for the QR and Data Matrix tests alike: a picture
// knows nothing of the symbol it shows.
#pragma once

#include "engine/Common/BitMatrix.h"
#include "tavoli/Barcode.h"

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

// Draws the grid onto `canvas` turned by `degrees` (clockwise on screen) about (centreX, centreY)
// at `scale` pixels per module, each pixel taking the module under its centre. With `quietZone`
// >= 0 the light modules and a light quiet zone that many modules wide cover whatever the canvas
// held there; with a negative one only the dark modules are drawn, so light pixels already there
// stay. Returns the grid's outer corners clockwise from its module (0, 0).
Quadrilateral drawTurned(Common::TBitMatrix& canvas, const Common::TBitMatrix& modules, float scale,
                         float degrees, float centreX, float centreY, int quietZone);

}  // namespace tavoli::test
