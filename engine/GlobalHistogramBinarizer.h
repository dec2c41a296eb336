// Row-by-row binarization with one threshold per row, taken from a coarse histogram.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/Binarizer.h"

namespace tavoli {

// Thresholds each row on its own: a 32-bucket histogram gives two separated peaks and the
// valley between them, and pixels are compared after a small sharpening across the row. This is
// what the linear readers use. The black matrix is left to derived classes. The row buffer and
// histogram are per-instance members (reused row after row), so separate instances may work on
// separate threads.
class TGlobalHistogramBinarizer : public TBinarizer {
 public:
  explicit TGlobalHistogramBinarizer(TLuminanceSourcePtr source);

  // Sets bit x (1 <= x <= Width() − 2) when the sharpened value (4·centre − left − right) / 2
  // lies below the row's black point; bits 0 and Width() − 1 stay clear. False when the
  // histogram has no two peaks more than two buckets apart, and for an empty picture.
  [[nodiscard]] bool GetBlackRow(int y, Common::TBitArray& row) override;

 private:
  static constexpr int kLuminanceBits = 5;
  static constexpr int kLuminanceShift = 8 - kLuminanceBits;
  static constexpr int kLuminanceBuckets = 1 << kLuminanceBits;

  // The black point (a luminance, a multiple of 8) from FBuckets, or -1 when there is none.
  [[nodiscard]] int FindBlackPoint() const noexcept;

  std::vector<std::uint8_t> FLuminances;
  std::array<int, kLuminanceBuckets> FBuckets{};
};

}  // namespace tavoli
