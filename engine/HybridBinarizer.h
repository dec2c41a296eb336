// Local binarization by 8 × 8 blocks, for the two-dimensional readers.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/Common/BitArray.h"
#include "engine/GlobalHistogramBinarizer.h"

namespace tavoli {

// Thresholds every 8 × 8 block of the picture against the average of the black points of its
// 5 × 5 block neighbourhood, which copes with uneven lighting and shadows. Rows (for the linear
// readers) still come from the histogram method it inherits. Working buffers are per-instance
// members, reused between calls; one instance serves one thread at a time.
class THybridBinarizer final : public TGlobalHistogramBinarizer {
 public:
  // Which blocks of the 5 × 5 neighbourhood make a block's threshold.
  enum class TNeighbourhood {
    // All 25; a flat light block counts with half its minimum, so next to a wide light area
    // (a quiet zone, the paper around a label) the threshold drops and faint dark modules come
    // out white.
    AllBlocks,
    // Only the blocks that hold an edge, so that the threshold stays halfway between the ink
    // and the paper however much plain paper is near; a block with no such neighbour keeps the
    // all-blocks threshold. For faint prints.
    EdgeBlocks,
  };

  explicit THybridBinarizer(TLuminanceSourcePtr source,
                            TNeighbourhood neighbourhood = TNeighbourhood::AllBlocks);

  // Whether a width × height picture is large enough to have a black matrix.
  [[nodiscard]] static bool hasBlackMatrix(int width, int height) noexcept;

  // A new black matrix on every call (the binary bitmap caches it), or nullptr for a picture
  // under 40 pixels in width or height.
  [[nodiscard]] std::unique_ptr<Common::TBitMatrix> BlackMatrix() override;

  // With AllBlocks, the histogram row of the base class (each row computed once). With EdgeBlocks,
  // row y of the black matrix (built once per binarizer): the same thresholds serve the linear
  // readers.
  [[nodiscard]] bool GetBlackRow(int y, Common::TBitArray& row) override;

  // A new THybridBinarizer over `source`, with the same neighbourhood.
  [[nodiscard]] std::unique_ptr<TBinarizer> createBinarizer(
      TLuminanceSourcePtr source) const override;

 private:
  void ComputeBlackPoints(std::span<const std::uint8_t> luminances, int subWidth, int subHeight,
                          int width, int height);
  void ThresholdBlocks(std::span<const std::uint8_t> luminances, int subWidth, int subHeight,
                       int width, int height, Common::TBitMatrix& matrix);
  // Fills FNeighbourSums for the 5 × 5 neighbourhoods centred on block row top.
  void neighbourhoodSums(int top, int subWidth);

  // Row y from its histogram, thresholded once: the linear readers each ask for the same rows.
  [[nodiscard]] bool histogramRow(int y, Common::TBitArray& row);

  static constexpr std::uint8_t kRowNotAsked = 0;
  static constexpr std::uint8_t kRowUsable = 1;
  static constexpr std::uint8_t kRowUnusable = 2;

  TNeighbourhood FNeighbourhood;
  // One black point per block, block rows after each other.
  std::vector<std::uint8_t> FBlackPoints;
  // Per block, 1 when its luminances span more than the minimum dynamic range (EdgeBlocks only).
  std::vector<std::uint8_t> FHasEdge;
  // The threshold that decides each pixel of the current block row, by column.
  std::vector<std::uint8_t> FThresholdRow;
  // Running totals of the neighbourhood sums across one block row (see neighbourhoodSums).
  std::vector<int> FNeighbourSums;
  // The current pixel row's bits before they are copied into the matrix.
  Common::TBitArray FRowBits;
  // The matrix the EdgeBlocks rows come from.
  std::unique_ptr<Common::TBitMatrix> FRowMatrix;
  // The AllBlocks rows thresholded so far, and per row whether it was (kRow... above); both
  // made on the first row asked for.
  std::unique_ptr<Common::TBitMatrix> FHistogramRows;
  std::vector<std::uint8_t> FHistogramRowState;
};

}  // namespace tavoli
