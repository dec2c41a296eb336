#include "engine/Common/GreyRows.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#  define TAVOLI_GREY_AVX2 1
#  include <immintrin.h>
#endif

namespace tavoli::Common {
namespace {

// Weights 0.2125, 0.7154, 0.0721 in 14-bit fixed point (sum 16384), so the result never exceeds
// 255: a picture reads alike whichever way it arrives.
constexpr std::uint32_t kRedWeight = 3482;
constexpr std::uint32_t kGreenWeight = 11721;
constexpr std::uint32_t kBlueWeight = 1181;
constexpr int kWeightShift = 14;

// The plain loop, for the ends of rows and processors without AVX2. The layout is a template
// argument so that the compiler sees constant offsets and strides.
template <std::size_t Step, std::size_t Red, std::size_t Green, std::size_t Blue>
void greyRow(const std::uint8_t* __restrict pixel, std::uint8_t* __restrict out,
             std::size_t width) noexcept {
  for (std::size_t x = 0; x < width; ++x) {
    const std::uint32_t red = pixel[Step * x + Red];
    const std::uint32_t green = pixel[Step * x + Green];
    const std::uint32_t blue = pixel[Step * x + Blue];
    out[x] = static_cast<std::uint8_t>(
        (kRedWeight * red + kGreenWeight * green + kBlueWeight * blue) >> kWeightShift);
  }
}

#ifdef TAVOLI_GREY_AVX2

// The byte shuffle that spreads channels of the four pixels a 128-bit lane loads: pixel k's byte
// `low` (within the pixel) to lane byte 4k, its byte `high` to 4k + 2 unless negative, and zero
// to the rest, so that each pixel fills a 32-bit lane as two 16-bit values.
template <std::size_t Step>
struct TChannelShuffle {
  alignas(32) char bytes[32];

  constexpr TChannelShuffle(int low, int high) : bytes{} {
    for (int i = 0; i < 32; ++i) {
      const int pixel = (i % 16) / 4;
      const int offset = i % 4 == 0 ? low : i % 4 == 2 ? high : -1;
      bytes[i] = offset >= 0 ? static_cast<char>(static_cast<int>(Step) * pixel + offset)
                             : static_cast<char>(-128);
    }
  }
};

// Eight pixels from `p` (four a lane) to their 32-bit greys.
template <std::size_t Step>
[[gnu::target("avx2")]] inline __m256i greyOfEight(const std::uint8_t* p, __m256i redGreen,
                                                   __m256i blue) noexcept {
  const __m256i redGreenWeights =
      _mm256_set1_epi32(static_cast<int>(kRedWeight | (kGreenWeight << 16)));
  const __m256i blueWeights = _mm256_set1_epi32(static_cast<int>(kBlueWeight));
  const __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * Step)), 1);
  const __m256i sums =
      _mm256_add_epi32(_mm256_madd_epi16(_mm256_shuffle_epi8(bytes, redGreen), redGreenWeights),
                       _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, blue), blueWeights));
  return _mm256_srli_epi32(sums, kWeightShift);
}

// Pixels [0, done) of the row to grey, 16 at a time; returns `done`. Each 128-bit lane loads
// four pixels and shuffles red and green into alternate 16-bit lanes and blue into 32-bit ones,
// so that two multiply-adds give the exact 32-bit weighted sums.
template <std::size_t Step, std::size_t Red, std::size_t Green, std::size_t Blue>
[[gnu::target("avx2")]] std::size_t greyRowAvx2(const std::uint8_t* pixel, std::uint8_t* out,
                                                std::size_t width) noexcept {
  static constexpr TChannelShuffle<Step> kRedGreen(static_cast<int>(Red), static_cast<int>(Green));
  static constexpr TChannelShuffle<Step> kBlue(static_cast<int>(Blue), -1);
  const __m256i redGreen = _mm256_load_si256(reinterpret_cast<const __m256i*>(kRedGreen.bytes));
  const __m256i blue = _mm256_load_si256(reinterpret_cast<const __m256i*>(kBlue.bytes));
  // Packed lane by lane, the four-pixel groups come out as 0, 8, 4, 12: put back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  // The last load of a group of 16 reads 16 bytes from its pixel 12.
  constexpr std::size_t kReach = (12 * Step + 16 + Step - 1) / Step;
  std::size_t x = 0;
  for (; x + kReach <= width; x += 16) {
    const __m256i first = greyOfEight<Step>(pixel + Step * x, redGreen, blue);
    const __m256i second = greyOfEight<Step>(pixel + Step * (x + 8), redGreen, blue);
    const __m256i words = _mm256_packs_epi32(first, second);
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
  }
  return x;
}

bool hasAvx2() noexcept {
  return __builtin_cpu_supports("avx2") != 0;
}

#endif

template <std::size_t Step, std::size_t Red, std::size_t Green, std::size_t Blue>
void convert(const std::uint8_t* pixel, std::uint8_t* out, std::size_t width) noexcept {
  std::size_t done = 0;
#ifdef TAVOLI_GREY_AVX2
  if (hasAvx2()) {
    done = greyRowAvx2<Step, Red, Green, Blue>(pixel, out, width);
  }
#endif
  greyRow<Step, Red, Green, Blue>(pixel + Step * done, out + done, width - done);
}

}  // namespace

void toGreyRow(PixelFormat format, const std::uint8_t* pixel, std::uint8_t* out,
               std::size_t width) noexcept {
  switch (format) {
    case PixelFormat::RGB:
      return convert<3, 0, 1, 2>(pixel, out, width);
    case PixelFormat::RGBA:
      return convert<4, 0, 1, 2>(pixel, out, width);
    case PixelFormat::BGR:
      return convert<3, 2, 1, 0>(pixel, out, width);
    case PixelFormat::BGRA:
    case PixelFormat::Gray8:
      break;
  }
  convert<4, 2, 1, 0>(pixel, out, width);
}

}  // namespace tavoli::Common
