#include "engine/GlobalHistogramBinarizer.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

namespace tavoli {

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

  // A pixel darker than both neighbours gets darker still, which keeps one-pixel bars of a
  // blurred barcode apart. The edge pixels have no two neighbours and stay clear; below three
  // pixels there is no interior at all.
  if (width < 3) {
    return true;
  }
  const std::uint8_t* pixels = luminances.data();
  const std::span<std::uint32_t> words = row.Bits();
  int left = pixels[0];
  int center = pixels[1];
  std::uint32_t word = 0;
  for (int x = 1; x < width - 1; ++x) {
    const int right = pixels[x + 1];
    // Arithmetic shift: the sharpened value is negative where the centre is much darker.
    const int sharpened = (4 * center - left - right) >> 1;
    word |= static_cast<std::uint32_t>(sharpened < blackPoint) << (x & 31);
    if ((x & 31) == 31) {
      words[static_cast<std::size_t>(x >> 5)] = word;
      word = 0;
    }
    left = center;
    center = right;
  }
  const int lastX = width - 2;
  if ((lastX & 31) != 31) {
    words[static_cast<std::size_t>(lastX >> 5)] = word;
  }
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
