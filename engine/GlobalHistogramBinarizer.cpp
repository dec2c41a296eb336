#include "engine/GlobalHistogramBinarizer.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#if defined(__SSE2__)
#  include <emmintrin.h>
#endif

namespace tavoli {

namespace {

// Sets bit x of `words` for the pixels x in [from, to) whose sharpened value is below
// `blackPoint`, a pixel at a time. REQUIRES: 1 <= from, to <= pixels.size() - 1.
void markSharpenedDarkScalar(std::span<const std::uint8_t> pixels, int from, int to, int blackPoint,
                             std::span<std::uint32_t> words) noexcept {
  for (int x = from; x < to; ++x) {
    const auto at = static_cast<std::size_t>(x);
    // Arithmetic shift: the sharpened value is negative where the centre is much darker.
    const int sharpened = (4 * pixels[at] - pixels[at - 1] - pixels[at + 1]) >> 1;
    words[at >> 5] |= static_cast<std::uint32_t>(sharpened < blackPoint) << (x & 31);
  }
}

// A pixel darker than both neighbours gets darker still, which keeps one-pixel bars of a blurred
// barcode apart: the pixels whose sharpened value is below `blackPoint` are set in `words`
// (cleared beforehand). The edge pixels have no two neighbours and stay clear; below three pixels
// there is no interior at all.
void markSharpenedDark(std::span<const std::uint8_t> pixels, int blackPoint,
                       std::span<std::uint32_t> words) noexcept {
  const int width = static_cast<int>(pixels.size());
  if (width < 3) {
    return;
  }
  int x = 1;
#if defined(__SSE2__)
  // Sixteen pixels at a time from the first sixteen-pixel boundary, which keeps each block's
  // bits inside one word: the same sums in 16-bit lanes.
  x = std::min(16, width - 1);
  markSharpenedDarkScalar(pixels, 1, x, blackPoint, words);
  const __m128i zero = _mm_setzero_si128();
  const __m128i black = _mm_set1_epi16(static_cast<short>(blackPoint));
  const auto widened = [&](const std::uint8_t* at, bool high) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return high ? _mm_unpackhi_epi8(bytes, zero) : _mm_unpacklo_epi8(bytes, zero);
  };
  // The block's last pixel needs its right neighbour inside the row.
  for (; x + 16 < width; x += 16) {
    const std::uint8_t* at = pixels.data() + x;
    __m128i dark[2];
    for (const int half : {0, 1}) {
      const __m128i centre = widened(at, half == 1);
      const __m128i left = widened(at - 1, half == 1);
      const __m128i right = widened(at + 1, half == 1);
      const __m128i sharpened =
          _mm_srai_epi16(_mm_sub_epi16(_mm_sub_epi16(_mm_slli_epi16(centre, 2), left), right), 1);
      dark[half] = _mm_cmplt_epi16(sharpened, black);
    }
    const auto mask =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(dark[0], dark[1])));
    words[static_cast<std::size_t>(x >> 5)] |= mask << (x & 31);
  }
#endif
  markSharpenedDarkScalar(pixels, x, width - 1, blackPoint, words);
}

}  // namespace

TGlobalHistogramBinarizer::TGlobalHistogramBinarizer(TLuminanceSourcePtr source)
    : TBinarizer(std::move(source)) {}

bool TGlobalHistogramBinarizer::GetBlackRow(int y, Common::TBitArray& row) {
  const int width = Width();
  if (width < 1 || Height() < 1) {
    return false;
  }
  assert(y >= 0 && y < Height());
  if (row.Size() < width) {
    row = Common::TBitArray(width);
  } else {
    row.clear();
  }

  if (FLuminances.size() < static_cast<std::size_t>(width)) {
    FLuminances.resize(static_cast<std::size_t>(width));
  }
  FBuckets.fill(0);
  const std::span<const std::uint8_t> luminances = LuminanceSource().getRow(y, FLuminances);
  for (const std::uint8_t luminance : luminances) {
    ++FBuckets[static_cast<std::size_t>(luminance >> kLuminanceShift)];
  }
  const int blackPoint = FindBlackPoint();
  if (blackPoint < 0) {
    return false;
  }

  markSharpenedDark(luminances.first(static_cast<std::size_t>(width)), blackPoint, row.Bits());
  return true;
}

int TGlobalHistogramBinarizer::FindBlackPoint() const noexcept {
  // The tallest bucket is one peak; the other is the bucket that is both tall and far from it.
  int firstPeak = 0;
  int maxBucketCount = 0;
  for (int x = 0; x < kLuminanceBuckets; ++x) {
    if (FBuckets[static_cast<std::size_t>(x)] > maxBucketCount) {
      firstPeak = x;
      maxBucketCount = FBuckets[static_cast<std::size_t>(x)];
    }
  }
  // Scores in 64 bits: count · distance² passes INT_MAX for rows wider than about two million
  // pixels, and the valley score below for rows wider than about seventy thousand.
  int secondPeak = 0;
  std::int64_t secondPeakScore = 0;
  for (int x = 0; x < kLuminanceBuckets; ++x) {
    const std::int64_t distanceToBiggest = x - firstPeak;
    const std::int64_t score =
        FBuckets[static_cast<std::size_t>(x)] * distanceToBiggest * distanceToBiggest;
    if (score > secondPeakScore) {
      secondPeak = x;
      secondPeakScore = score;
    }
  }
  if (firstPeak > secondPeak) {
    std::swap(firstPeak, secondPeak);
  }
  // Peaks this close are one hump of noise, not dark bars on a light ground.
  if (secondPeak - firstPeak <= kLuminanceBuckets >> 4) {
    return -1;
  }
  // The valley favours emptiness, distance from the dark peak and closeness to the light one.
  int bestValley = secondPeak - 1;
  std::int64_t bestValleyScore = -1;
  for (int x = secondPeak - 1; x > firstPeak; --x) {
    const std::int64_t fromFirst = x - firstPeak;
    const std::int64_t score = fromFirst * fromFirst * (secondPeak - x) *
                               (maxBucketCount - FBuckets[static_cast<std::size_t>(x)]);
    if (score > bestValleyScore) {
      bestValley = x;
      bestValleyScore = score;
    }
  }
  return bestValley << kLuminanceShift;
}

}  // namespace tavoli
