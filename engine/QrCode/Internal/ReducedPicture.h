// A smaller copy of a large picture, for symbols whose modules are too large for the
// binarizer's 40-pixel neighbourhood: a close-up leaves a finder pattern's dark centre hollow
// at full size, and a reduced copy shows it whole.
//
// Takes a luminance source and an integer factor; returns a new source of
// ⌊width / factor⌋ × ⌊height / factor⌋ pixels, each the mean of its factor × factor block, or
// nullptr when that would be smaller than the binarizer's minimum. Costs one read of every
// pixel and a picture of 1 / factor² the size, owned by the returned source.
#pragma once

#include "engine/LuminanceSource.h"

namespace tavoli::QrCode::Internal {

// The factor that brings the picture's shorter side down to about kReducedSide pixels, or 1
// when it is already that small.
inline constexpr int kReducedSide = 480;
[[nodiscard]] int reductionFactor(int width, int height) noexcept;

[[nodiscard]] TLuminanceSourcePtr reducedLuminances(const TLuminanceSource& source, int factor);

}  // namespace tavoli::QrCode::Internal
