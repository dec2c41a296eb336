// Rows of a PDF417 symbol read again from the greyscale. Modules under about two pixels, or
// blurred, leave the black matrix's runs a pixel off at most edges, and rounding them picks
// the wrong character more often than not; even edges placed between pixels are off by half
// a module. Each codeword is matched instead against the grey values themselves: every
// character of the row's cluster drawn at the row's module width (each pixel darkened by the
// share of it the bars cover), the one nearest in least squares kept.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/LuminanceSource.h"
#include "engine/Pdf417/Internal/RowReader.h"

namespace tavoli::Pdf417::Internal {

// A grey line in its reading frame: how dark each pixel is (0 the line's light level, 1 its
// dark level), pixel i covering [first + i, first + i + 1).
struct TDarkLine {
  std::span<const float> darkness;
  int first = 0;
};

// The best of `candidates` (17-module patterns, leftmost module in bit 16, bars 1) for the
// codeword that starts near `x` (within a third of a module) at `moduleWidth` pixels a module,
// with the space before it and the bar after it taken as known. Returns the index of the
// best, or −1 when it fits the line poorly or a different pattern fits nearly as well; where
// the best one starts; and how far it is from the line (the squared differences' sum, large
// when the line holds too little there).
struct TGreyMatch {
  int index = -1;
  float start = 0;
  float distance = 1e30F;
};

[[nodiscard]] TGreyMatch matchGrey(const TDarkLine& line, float x, float moduleWidth, float sigma,
                                   std::span<const std::uint32_t> candidates);

// Working buffers of rereadGrey, kept by the reader between pictures.
struct TGreyBuffers {
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> line;
  std::vector<float> darkness;
  std::vector<const TRowRead*> guides;
};

// Appends to `greyReads` what the lines through one symbol give, matched codeword by codeword
// against the greyscale from the start pattern on. `reads` are the rows of the luminances'
// black matrix that make up the symbol (straight or slanted, as printed or mirrored): the
// lines follow them, every pixel row from a row above the first to a row below the last, each
// starting where the reads around it put the start pattern.
void rereadGrey(const TLuminanceSource& luminances, std::span<const TRowRead> reads,
                std::vector<TRowRead>& greyReads, TGreyBuffers& buffers);

}  // namespace tavoli::Pdf417::Internal
