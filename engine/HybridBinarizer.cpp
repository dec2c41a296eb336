#include "engine/HybridBinarizer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace tavoli {

namespace {

constexpr int kBlockSizePower = 3;
constexpr int kBlockSize = 1 << kBlockSizePower;
constexpr int kMinimumDimension = kBlockSize * 5;
// A block whose luminances span no more than this is taken to hold no edge.
constexpr int kMinDynamicRange = 24;

int blockCount(int pixels) noexcept {
  return (pixels >> kBlockSizePower) + ((pixels & (kBlockSize - 1)) != 0 ? 1 : 0);
}

// Packs `count` (<= 32) decisions "pixel <= threshold" into one word, pixel 0 in bit 0.
std::uint32_t packDark(const std::uint8_t* pixels, const std::uint8_t* thresholds,
                       int count) noexcept {
  std::uint32_t word = 0;
  for (int i = 0; i < count; ++i) {
    word |= static_cast<std::uint32_t>(pixels[i] <= thresholds[i]) << i;
  }
  return word;
}

// Bit i set iff pixels[i] <= thresholds[i], for eight bytes at once (SIMD within a 64-bit
// register). Per byte, (t | 0x80) − (p & 0x7F) cannot borrow from its neighbour and keeps its top
// bit iff the low seven bits of t are at least those of p; where the top bits of t and p differ,
// t's top bit decides instead. The multiply gathers the eight flags (bit 0 of each byte) into the
// top byte: flag k lands on bit 56 + k, and no two partial products meet, so nothing carries.
// Bytes are read little-endian, pixel k in byte k.
[[maybe_unused]] std::uint32_t packDark8(const std::uint8_t* pixels,
                                         const std::uint8_t* thresholds) noexcept {
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  std::uint64_t p = 0;
  std::uint64_t t = 0;
  std::memcpy(&p, pixels, sizeof p);
  std::memcpy(&t, thresholds, sizeof t);
  const std::uint64_t lowAtLeast = (t | kHigh) - (p & ~kHigh);
  const std::uint64_t topDiffers = (t ^ p) & kHigh;
  const std::uint64_t atLeast = ((topDiffers & t) | (~topDiffers & lowAtLeast)) & kHigh;
  return static_cast<std::uint32_t>(((atLeast >> 7) * 0x0102040810204080u) >> 56);
}

// A whole word of decisions. With SSE2 (every x86-64) sixteen bytes compare at once: p <= t
// exactly where min(p, t) == p, and the comparison's top bits gather into a mask. Elsewhere the
// eight-byte form above, four times.
std::uint32_t packDark32(const std::uint8_t* pixels, const std::uint8_t* thresholds) noexcept {
#if defined(__SSE2__)
  const auto packDark16 = [](const std::uint8_t* p, const std::uint8_t* t) {
    const __m128i pixel = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i threshold = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
    const __m128i atMost = _mm_cmpeq_epi8(_mm_min_epu8(pixel, threshold), pixel);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(atMost));
  };
  return packDark16(pixels, thresholds) | (packDark16(pixels + 16, thresholds + 16) << 16);
#else
  if constexpr (std::endian::native == std::endian::little) {
    return packDark8(pixels, thresholds) | (packDark8(pixels + 8, thresholds + 8) << 8) |
           (packDark8(pixels + 16, thresholds + 16) << 16) |
           (packDark8(pixels + 24, thresholds + 24) << 24);
  } else {
    return packDark(pixels, thresholds, 32);
  }
#endif
}

// A block's sum, darkest and lightest value. (Taking the extremes over all its rows decides
// nothing differently from stopping once the range shows an edge: the range only widens, and
// the extremes serve only to tell flat blocks.)
struct TBlockStatistics {
  int sum = 0;
  int minimum = 255;
  int maximum = 0;
};

// With SSE2 (every x86-64) a block row of eight pixels is one load: minima and maxima byte-wise,
// the sum by a sum of absolute differences from zero; the eight lanes reduce at the end.
TBlockStatistics blockStatistics(const std::uint8_t* pixels, std::size_t stride) noexcept {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  __m128i minima = _mm_set1_epi8(-1);
  __m128i maxima = zero;
  __m128i sums = zero;
  for (int y = 0; y < kBlockSize; ++y, pixels += stride) {
    const __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels));
    minima = _mm_min_epu8(minima, row);
    maxima = _mm_max_epu8(maxima, row);
    sums = _mm_add_epi64(sums, _mm_sad_epu8(row, zero));
  }
  // The upper eight lanes of minima stay 255 and of maxima 0: halving within the low eight.
  minima = _mm_min_epu8(minima, _mm_srli_si128(minima, 4));
  minima = _mm_min_epu8(minima, _mm_srli_si128(minima, 2));
  minima = _mm_min_epu8(minima, _mm_srli_si128(minima, 1));
  maxima = _mm_max_epu8(maxima, _mm_srli_si128(maxima, 4));
  maxima = _mm_max_epu8(maxima, _mm_srli_si128(maxima, 2));
  maxima = _mm_max_epu8(maxima, _mm_srli_si128(maxima, 1));
  return {_mm_cvtsi128_si32(sums), _mm_cvtsi128_si32(minima) & 0xFF,
          _mm_cvtsi128_si32(maxima) & 0xFF};
#else
  TBlockStatistics statistics;
  for (int y = 0; y < kBlockSize; ++y, pixels += stride) {
    for (int x = 0; x < kBlockSize; ++x) {
      statistics.sum += pixels[x];
      statistics.minimum = std::min<int>(statistics.minimum, pixels[x]);
      statistics.maximum = std::max<int>(statistics.maximum, pixels[x]);
    }
  }
  return statistics;
#endif
}

}  // namespace

THybridBinarizer::THybridBinarizer(TLuminanceSourcePtr source, TNeighbourhood neighbourhood)
    : TGlobalHistogramBinarizer(std::move(source)), FNeighbourhood(neighbourhood) {}

bool THybridBinarizer::hasBlackMatrix(int width, int height) noexcept {
  return width >= kMinimumDimension && height >= kMinimumDimension;
}

std::unique_ptr<Common::TBitMatrix> THybridBinarizer::BlackMatrix() {
  const int width = Width();
  const int height = Height();
  if (!hasBlackMatrix(width, height)) {
    return nullptr;
  }
  const std::span<const std::uint8_t> luminances = LuminanceSource().Matrix();
  assert(luminances.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const int subWidth = blockCount(width);
  const int subHeight = blockCount(height);
  ComputeBlackPoints(luminances, subWidth, subHeight, width, height);
  auto matrix = std::make_unique<Common::TBitMatrix>(width, height);
  ThresholdBlocks(luminances, subWidth, subHeight, width, height, *matrix);
  return matrix;
}

bool THybridBinarizer::GetBlackRow(int y, Common::TBitArray& row) {
  if (FNeighbourhood == TNeighbourhood::AllBlocks) {
    return histogramRow(y, row);
  }
  if (!FRowMatrix) {
    FRowMatrix = BlackMatrix();
    if (!FRowMatrix) {
      return TGlobalHistogramBinarizer::GetBlackRow(y, row);
    }
  }
  if (y < 0 || y >= FRowMatrix->height()) {
    return false;
  }
  FRowMatrix->getRow(y, row);
  return true;
}

bool THybridBinarizer::histogramRow(int y, Common::TBitArray& row) {
  const int height = Height();
  if (y < 0 || y >= height || Width() < 1) {
    return TGlobalHistogramBinarizer::GetBlackRow(y, row);
  }
  if (FHistogramRowState.empty()) {
    FHistogramRowState.assign(static_cast<std::size_t>(height), kRowNotAsked);
    FHistogramRows = std::make_unique<Common::TBitMatrix>(Width(), height);
  }
  std::uint8_t& state = FHistogramRowState[static_cast<std::size_t>(y)];
  if (state == kRowNotAsked) {
    const bool usable = TGlobalHistogramBinarizer::GetBlackRow(y, row);
    FHistogramRows->setRow(y, row);
    state = usable ? kRowUsable : kRowUnusable;
    return usable;
  }
  FHistogramRows->getRow(y, row);
  return state == kRowUsable;
}

std::unique_ptr<TBinarizer> THybridBinarizer::createBinarizer(TLuminanceSourcePtr source) const {
  return std::make_unique<THybridBinarizer>(std::move(source), FNeighbourhood);
}

void THybridBinarizer::ComputeBlackPoints(std::span<const std::uint8_t> luminances, int subWidth,
                                          int subHeight, int width, int height) {
  const auto stride = static_cast<std::size_t>(width);
  const auto blocksPerRow = static_cast<std::size_t>(subWidth);
  // The last block of a row or column is moved back to end at the picture's edge, overlapping
  // its neighbour instead of running off the picture.
  const int maxXOffset = width - kBlockSize;
  const int maxYOffset = height - kBlockSize;
  FBlackPoints.assign(blocksPerRow * static_cast<std::size_t>(subHeight), 0);
  const bool markEdges = FNeighbourhood == TNeighbourhood::EdgeBlocks;
  FHasEdge.assign(markEdges ? FBlackPoints.size() : 0, 0);

  for (int by = 0; by < subHeight; ++by) {
    const int yoffset = std::min(by << kBlockSizePower, maxYOffset);
    const std::uint8_t* blockRow = luminances.data() + static_cast<std::size_t>(yoffset) * stride;
    std::uint8_t* points = FBlackPoints.data() + static_cast<std::size_t>(by) * blocksPerRow;
    const std::uint8_t* pointsAbove = by > 0 ? points - blocksPerRow : nullptr;
    for (int bx = 0; bx < subWidth; ++bx) {
      const int xoffset = std::min(bx << kBlockSizePower, maxXOffset);
      const auto [sum, minimum, maximum] = blockStatistics(blockRow + xoffset, stride);

      int average = sum >> (2 * kBlockSizePower);
      if (maximum - minimum <= kMinDynamicRange) {
        // A flat block is taken as background: half its minimum makes it come out white. When
        // its darkest pixel lies below the black point its neighbours agree on (above, left
        // counted twice, above-left), it is rather the inside of a dark area and takes their
        // black point, which keeps large dark modules black.
        average = minimum >> 1;
        if (pointsAbove != nullptr && bx > 0) {
          const int neighbourAverage =
              (pointsAbove[bx] + 2 * points[bx - 1] + pointsAbove[bx - 1]) >> 2;
          if (minimum < neighbourAverage) {
            average = neighbourAverage;
          }
        }
      }
      points[bx] = static_cast<std::uint8_t>(average);
      if (markEdges && maximum - minimum > kMinDynamicRange) {
        FHasEdge[static_cast<std::size_t>(by) * blocksPerRow + static_cast<std::size_t>(bx)] = 1;
      }
    }
  }
}

void THybridBinarizer::neighbourhoodSums(int top, int subWidth) {
  // Running totals over the block columns of the five block rows from top − 2: the black points,
  // and (EdgeBlocks) the black points of blocks with an edge and their count; entry k sums
  // columns 0 … k − 1, so any five columns cost two subtractions.
  const auto columns = static_cast<std::size_t>(subWidth);
  FNeighbourSums.assign(3 * (columns + 1), 0);
  int* sums = FNeighbourSums.data();
  int* edgeSums = sums + columns + 1;
  int* edgeCounts = edgeSums + columns + 1;
  for (int dy = -2; dy <= 2; ++dy) {
    const std::size_t rowStart = static_cast<std::size_t>(top + dy) * columns;
    const std::uint8_t* points = FBlackPoints.data() + rowStart;
    for (std::size_t x = 0; x < columns; ++x) {
      sums[x + 1] += points[x];
    }
    if (!FHasEdge.empty()) {
      const std::uint8_t* hasEdge = FHasEdge.data() + rowStart;
      for (std::size_t x = 0; x < columns; ++x) {
        edgeSums[x + 1] += hasEdge[x] * points[x];
        edgeCounts[x + 1] += hasEdge[x];
      }
    }
  }
  for (std::size_t x = 1; x <= columns; ++x) {
    sums[x] += sums[x - 1];
    edgeSums[x] += edgeSums[x - 1];
    edgeCounts[x] += edgeCounts[x - 1];
  }
}

void THybridBinarizer::ThresholdBlocks(std::span<const std::uint8_t> luminances, int subWidth,
                                       int subHeight, int width, int height,
                                       Common::TBitMatrix& matrix) {
  const auto stride = static_cast<std::size_t>(width);
  const int maxXOffset = width - kBlockSize;
  const int maxYOffset = height - kBlockSize;
  FThresholdRow.resize(stride);
  if (FRowBits.Size() < width) {
    FRowBits = Common::TBitArray(width);
  }
  const std::span<std::uint32_t> words = FRowBits.Bits();
  const int fullWords = width >> 5;
  const int tailBits = width & 31;

  // Blocks are decided in row-major order and a later block overrides the pixels it shares
  // with an earlier one, so each pixel belongs to the last block covering it. Row by row, that
  // is block row y / 8 except in the last eight rows, which the last block row decides.
  int thresholdBlockRow = -1;
  for (int y = 0; y < height; ++y) {
    const int by = y >= maxYOffset ? subHeight - 1 : y >> kBlockSizePower;
    if (by != thresholdBlockRow) {
      thresholdBlockRow = by;
      // The 5 × 5 neighbourhood is kept inside the grid by moving its centre, not by cutting it.
      const int top = std::clamp(by, 2, subHeight - 3);
      neighbourhoodSums(top, subWidth);
      const int* sums = FNeighbourSums.data();
      const int* edgeSums = sums + subWidth + 1;
      const int* edgeCounts = edgeSums + subWidth + 1;
      for (int bx = 0; bx < subWidth; ++bx) {
        // Columns left − 2 … left + 2, from the running totals.
        const int left = std::clamp(bx, 2, subWidth - 3);
        const auto from = static_cast<std::size_t>(left - 2);
        const auto to = static_cast<std::size_t>(left + 3);
        const int edgeCount = FHasEdge.empty() ? 0 : edgeCounts[to] - edgeCounts[from];
        const int threshold = edgeCount > 0 ? (edgeSums[to] - edgeSums[from]) / edgeCount
                                            : (sums[to] - sums[from]) / 25;
        const int xoffset = std::min(bx << kBlockSizePower, maxXOffset);
        std::fill_n(FThresholdRow.begin() + xoffset, kBlockSize,
                    static_cast<std::uint8_t>(threshold));
      }
    }

    const std::uint8_t* pixels = luminances.data() + static_cast<std::size_t>(y) * stride;
    const std::uint8_t* thresholds = FThresholdRow.data();
    for (int w = 0; w < fullWords; ++w, pixels += 32, thresholds += 32) {
      words[static_cast<std::size_t>(w)] = packDark32(pixels, thresholds);
    }
    if (tailBits != 0) {
      words[static_cast<std::size_t>(fullWords)] = packDark(pixels, thresholds, tailBits);
    }
    matrix.setRow(y, FRowBits);
  }
}

}  // namespace tavoli
