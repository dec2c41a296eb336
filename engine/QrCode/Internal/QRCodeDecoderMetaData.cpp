/*
 * Reorders the caller's points in place for a mirrored symbol; a second call would undo the swap.
 */
#include "engine/QrCode/Internal/QRCodeDecoderMetaData.h"

#include <utility>

namespace tavoli::QrCode::Internal {

void TQRCodeDecoderMetaData::applyMirroredCorrection(
    std::vector<IResultPointPtr>& points) const noexcept {
  if (!Fmirrored || points.size() < 3) {
    return;
  }
  std::swap(points[0], points[2]);
}

}  // namespace tavoli::QrCode::Internal
