/*
 * Clears dark pixels of a black matrix that are not darker than the middle grey of their wider
 * surroundings. A first pass over the greys gathers the extremes of each block, these become one
 * threshold per block from its 3 × 3 neighbourhood, and a second pass tests the pixels against it.
 * Both passes must use the same row shift and block counts, or a pixel would be held against
 * another block's threshold. Pixels are only ever cleared, since the result is ANDed with the
 * input.
 */
#include "engine/Datamatrix/Photo/StrictDark.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/Common/BitArray.h"

namespace tavoli::Datamatrix::Photo {
namespace {

// A block is one word of the matrix wide, so that a word shares one threshold.
constexpr int kBlock = 32;
// The least spread between the darkest and lightest grey of a window for its middle to mean
// anything: below it the window is plain paper or plain shadow.
constexpr int kMinContrast = 48;

// Starts inverted, so that the first grey seen sets both ends.
struct TBlockRange {
  std::uint8_t low = 255;
  std::uint8_t high = 0;
};

// Each block's darkest and lightest grey, blocks row after row.
std::vector<TBlockRange> blockRanges(const TLuminanceSource& luminances, int blocksX, int blocksY,
                                     int rowShift) {
  const int width = luminances.Width();
  const int height = luminances.Height();
  std::vector<TBlockRange> ranges(static_cast<std::size_t>(blocksX) *
                                  static_cast<std::size_t>(blocksY));
  std::vector<std::uint8_t> buffer;
  for (int y = 0; y < height; ++y) {
    const std::span<const std::uint8_t> row = luminances.getRow(y, buffer);
    // With a shift of 16, rows 0 to 15 fall in block row 0 and rows 16 to 47 in block row 1.
    TBlockRange* blocks = &ranges[static_cast<std::size_t>((y + rowShift) / kBlock) *
                                  static_cast<std::size_t>(blocksX)];
    for (int bx = 0; bx < blocksX; ++bx) {
      const auto first = row.begin() + bx * kBlock;
      const auto last = row.begin() + std::min(width, (bx + 1) * kBlock);
      const auto [low, high] = std::minmax_element(first, last);
      TBlockRange& block = blocks[bx];
      block.low = std::min(block.low, *low);
      block.high = std::max(block.high, *high);
    }
  }
  return ranges;
}

// Each block's threshold from the extremes of the 3 × 3 blocks around it; 256 (every grey
// below it) where they hold too little contrast.
std::vector<int> blockThresholds(const std::vector<TBlockRange>& ranges, int blocksX, int blocksY) {
  std::vector<int> thresholds(ranges.size(), 256);
  for (int by = 0; by < blocksY; ++by) {
    for (int bx = 0; bx < blocksX; ++bx) {
      int low = 255;
      int high = 0;
      for (int y = std::max(by - 1, 0); y <= std::min(by + 1, blocksY - 1); ++y) {
        for (int x = std::max(bx - 1, 0); x <= std::min(bx + 1, blocksX - 1); ++x) {
          const TBlockRange& block =
              ranges[static_cast<std::size_t>(y) * static_cast<std::size_t>(blocksX) +
                     static_cast<std::size_t>(x)];
          low = std::min<int>(low, block.low);
          high = std::max<int>(high, block.high);
        }
      }
      // Extremes 40 and 200 give 120; 180 and 220 are only 40 apart, so the threshold stays 256
      // and no dark pixel is cleared.
      if (high - low >= kMinContrast) {
        thresholds[static_cast<std::size_t>(by) * static_cast<std::size_t>(blocksX) +
                   static_cast<std::size_t>(bx)] = (low + high) / 2;
      }
    }
  }
  return thresholds;
}

}  // namespace

Common::TBitMatrix strictDark(const Common::TBitMatrix& black, const TLuminanceSource& luminances,
                              int rowShift) {
  const int width = black.width();
  const int height = black.height();
  Common::TBitMatrix strict(width, height);
  // Block and word indices below come from the black matrix's size and would not fit greys of
  // another size.
  if (luminances.Width() != width || luminances.Height() != height) {
    return strict;
  }
  const int blocksX = (width + kBlock - 1) / kBlock;
  // A shift of at most 31 leaves at least one picture row in the first block row and keeps the
  // index from going negative.
  rowShift = std::clamp(rowShift, 0, kBlock - 1);
  // The shift can add a block row: 96 rows need 3 unshifted, but 4 with a shift of 16.
  const int blocksY = (height + rowShift + kBlock - 1) / kBlock;
  const std::vector<int> thresholds =
      blockThresholds(blockRanges(luminances, blocksX, blocksY, rowShift), blocksX, blocksY);
  std::vector<std::uint8_t> buffer;
  Common::TBitArray row(width);
  const std::span<const std::uint32_t> blackWords = black.bits();
  const auto rowSize = static_cast<std::size_t>(black.rowSize());
  for (int y = 0; y < height; ++y) {
    const std::span<const std::uint8_t> grey = luminances.getRow(y, buffer);
    const int* threshold = &thresholds[static_cast<std::size_t>((y + rowShift) / kBlock) *
                                       static_cast<std::size_t>(blocksX)];
    const std::span<std::uint32_t> words = row.Bits();
    for (int bx = 0; bx < blocksX; ++bx) {
      const std::uint32_t dark =
          blackWords[static_cast<std::size_t>(y) * rowSize + static_cast<std::size_t>(bx)];
      std::uint32_t kept = 0;
      if (dark != 0) {
        const int limit = threshold[bx];
        const int first = bx * kBlock;
        // The last block may be narrower; its bits past the width stay 0 in the mask.
        const int count = std::min(kBlock, width - first);
        for (int i = 0; i < count; ++i) {
          // Bit i stands for column first + i. A grey equal to the limit is not below it, so that
          // pixel is cleared.
          kept |= static_cast<std::uint32_t>(grey[static_cast<std::size_t>(first + i)] < limit)
                  << i;
        }
      }
      // Assigned even when zero, because the row is reused and would otherwise keep the previous
      // row's bits.
      words[static_cast<std::size_t>(bx)] = dark & kept;
    }
    strict.setRow(y, row);
  }
  return strict;
}

}  // namespace tavoli::Datamatrix::Photo
