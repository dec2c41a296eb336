// Reads a located symbol's modules off the black matrix through a projective transform; shared
// by the QR and Data Matrix detectors.
#pragma once

#include <optional>
#include <span>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/PerspectiveTransform.h"

namespace tavoli::Common {

// Stateless: every call works on its arguments only, so any thread may sample.
class TGridSampler final {
 public:
  TGridSampler() = delete;

  // A dimensionX × dimensionY grid: module (j, y) is the picture bit under the image of
  // (j + 0.5, y + 0.5), true = dark. Returns nullopt when a dimension is below 1, when a row's
  // end point lies more than one pixel outside the picture, or when a sample point is NaN,
  // infinite or beyond the int range (a degenerate transform); other points outside the picture
  // read as light.
  [[nodiscard]] static std::optional<TBitMatrix> sampleGrid(const TBitMatrix& image, int dimensionX,
                                                            int dimensionY,
                                                            const TPerspectiveTransform& transform);

  // The same with the transform that maps the grid corners (x0, y0 … x3, y3) onto the picture
  // corners (x0p, y0p … x3p, y3p).
  [[nodiscard]] static std::optional<TBitMatrix> sampleGrid(
      const TBitMatrix& image, int dimensionX, int dimensionY, float x0, float y0, float x1,
      float y1, float x2, float y2, float x3, float y3, float x0p, float y0p, float x1p, float y1p,
      float x2p, float y2p, float x3p, float y3p);

  // Pulls points one pixel beyond an edge back onto it, walking the flat x, y array from each
  // end until a point needs no correction. Returns false when a visited point lies further out
  // or is not a finite int-range value; points between the two walks are not examined.
  [[nodiscard]] static bool checkAndClampPoints(const TBitMatrix& image,
                                                std::span<float> points) noexcept;
};

}  // namespace tavoli::Common
