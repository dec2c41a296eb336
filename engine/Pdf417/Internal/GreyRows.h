// Rows of a PDF417 symbol read again from the greyscale. Modules under about two pixels, or
// blurred, leave the black matrix's runs a pixel off at most edges, and rounding them picks
// the wrong character more often than not; even edges placed between pixels are off by half
// a module. Each line is matched codeword by codeword against the grey values themselves
// (GreyMatch), from a start pattern fitted in place.
#pragma once

#include <span>
#include <vector>

#include "engine/LuminanceSource.h"
#include "engine/Pdf417/Internal/GreyMatch.h"
#include "engine/Pdf417/Internal/RowReader.h"

namespace tavoli::Pdf417::Internal {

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
// `across`: the pixel rows either side of each line averaged in.
void rereadGrey(const TLuminanceSource& luminances, std::span<const TRowRead> reads,
                std::vector<TRowRead>& greyReads, TGreyBuffers& buffers, int across = 0);

// Appends a read of pixel row `y` (as printed or mirrored) for every start pattern the
// greyscale shows where the row's black runs `runs` (as rowRuns gives them) show a wide bar
// with room before it: modules under about two pixels blur the start pattern's narrow
// elements into one grey, which the black matrix breaks up at random. Each read holds only
// where the wide bar begins and the module width the greys there fit best among a few, no
// codewords.
void findGreyStarts(const TLuminanceSource& luminances, std::span<const int> runs, int y,
                    bool mirrored, std::vector<TRowRead>& reads, TGreyBuffers& buffers);

}  // namespace tavoli::Pdf417::Internal
