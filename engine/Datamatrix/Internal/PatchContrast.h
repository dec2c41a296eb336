// Whether a patch of colour changes shows print that changes both ways: the cheap test that
// spares the detector the patches a block binarizer makes of sensor noise and lone edges.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Datamatrix/Internal/SymbolCandidates.h"

namespace tavoli::Datamatrix::Internal {

// True when the greys of the patch's box (`grey` holds `width` × `height` bytes, row after row)
// spread at least kMinPatchContrast levels from their 10th to their 90th percentile (every other
// pixel of every other row, at most about kMaxSamples), and, for modules under kCrossedModule
// pixels, one of three rows
// across the box and one of three columns down it each cross the middle of that spread at least
// kMinPatchCrossings times (with a hysteresis of a quarter of the spread).
//
// A block binarizer thresholds a plain block at its neighbours' level: a plain surface's sensor
// noise turns into a dense speckle of changes both ways, a patch to the candidate search with a
// few levels of spread, and so does the noise along an edge between two plain surfaces, which
// the greys cross once. A symbol's modules alternate dark and light along any line through it.
// Larger modules may leave a patch that is only a part of its symbol, a few modules across, some
// of them the L's solid side: those are judged on their contrast alone (the speckle of noise
// makes patches of modules of one to three pixels). Costs a look at a quarter of the box's pixels.
[[nodiscard]] bool showsPrint(std::span<const std::uint8_t> grey, int width, int height,
                              const TSymbolCandidate& patch);

// Below the least contrast a block binarizer resolves into modules (24 levels), with room for a
// blurred symbol whose modules do not reach full ink or paper.
inline constexpr int kMinPatchContrast = 16;
// Two dark modules on a line, or the L's side and one more.
inline constexpr int kMinPatchCrossings = 4;
inline constexpr float kCrossedModule = 3.5f;
inline constexpr double kMaxSamples = 4096.0;

}  // namespace tavoli::Datamatrix::Internal
