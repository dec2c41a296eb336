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
  explicit THybridBinarizer(TLuminanceSourcePtr source);

  // A new black matrix on every call (the binary bitmap caches it), or nullptr for a picture
  // under 40 pixels in width or height.
  [[nodiscard]] std::unique_ptr<Common::TBitMatrix> BlackMatrix() override;

  // A new THybridBinarizer over `source`.
  [[nodiscard]] std::unique_ptr<TBinarizer> createBinarizer(
      TLuminanceSourcePtr source) const override;

 private:
  void ComputeBlackPoints(std::span<const std::uint8_t> luminances, int subWidth, int subHeight,
                          int width, int height);
  void ThresholdBlocks(std::span<const std::uint8_t> luminances, int subWidth, int subHeight,
                       int width, int height, Common::TBitMatrix& matrix);

  // One black point per block, block rows after each other.
  std::vector<std::uint8_t> FBlackPoints;
  // The threshold that decides each pixel of the current block row, by column.
  std::vector<std::uint8_t> FThresholdRow;
  // The current pixel row's bits before they are copied into the matrix.
  Common::TBitArray FRowBits;
};

}  // namespace tavoli
