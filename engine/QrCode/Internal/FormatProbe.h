// Reads a would-be symbol's format information straight from the picture, to tell a real
// finder-pattern triple from three patterns of different symbols before sampling a grid.
//
// Takes the black matrix, the three finder centres and the dimension they imply; returns
// whether the format information reads. Costs 30 samples; allocates nothing.
#pragma once

#include "engine/Common/BitMatrix.h"
#include "engine/ResultPoint.h"

namespace tavoli::QrCode::Internal {

// Whether the format information beside the finder patterns of a `dimension`-module symbol
// with these centres reads, as printed or mirrored: both copies within three bits of the same
// code word, or one within a single bit. The decoder accepts either copy within three bits,
// which half of all random 15-bit words are; this stricter test lets through few of the
// triples made of patterns from neighbouring symbols, and every real symbol whose format
// information is not badly damaged. Samples outside the picture read as light.
[[nodiscard]] bool formatInformationReads(const Common::TBitMatrix& image,
                                          const IResultPoint& topLeft, const IResultPoint& topRight,
                                          const IResultPoint& bottomLeft, int dimension) noexcept;

// The fewest bits by which both copies together differ from one format code word, as printed
// or mirrored (0 to 30). The copies lie beside the finder patterns, so a side too large reads
// them nearly as well as the right one, but one too small stretches the grid past them.
[[nodiscard]] int formatInformationDistance(const Common::TBitMatrix& image,
                                            const IResultPoint& topLeft,
                                            const IResultPoint& topRight,
                                            const IResultPoint& bottomLeft, int dimension) noexcept;

}  // namespace tavoli::QrCode::Internal
