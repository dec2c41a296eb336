#include "engine/QrCode/Internal/ReducedPicture.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/RGBLuminanceSource.h"

namespace tavoli::QrCode::Internal {
namespace {

// The binarizer gives no matrix below this side.
constexpr int kMinSide = 40;

// One output row from the column sums of its source rows: each output pixel is the rounded mean
// of `factor` neighbouring column sums. With the factor known when compiled, the division becomes
// a multiplication and the sum an unrolled add.
template <std::size_t Factor, typename Sum>
void averageColumns(const Sum* block, std::uint8_t* out, std::size_t width,
                    std::size_t factor) noexcept {
  const std::size_t f = Factor != 0 ? Factor : factor;
  const auto area = static_cast<std::uint32_t>(f * f);
  for (std::size_t x = 0; x < width; ++x, block += f) {
    std::uint32_t sum = 0;
    for (std::size_t dx = 0; dx < f; ++dx) {
      sum += block[dx];
    }
    out[x] = static_cast<std::uint8_t>((sum + area / 2) / area);
  }
}

template <typename Sum>
void averageColumns(const Sum* block, std::uint8_t* out, std::size_t width,
                    std::size_t factor) noexcept {
  // The factors of pictures from 1 to 27 megapixels.
  switch (factor) {
    case 2:
      return averageColumns<2>(block, out, width, factor);
    case 3:
      return averageColumns<3>(block, out, width, factor);
    case 4:
      return averageColumns<4>(block, out, width, factor);
    case 5:
      return averageColumns<5>(block, out, width, factor);
    default:
      return averageColumns<0>(block, out, width, factor);
  }
}

// Sums `factor` rows of `pixels` (`sourceWidth` bytes apart) down each of the first
// `reduced` × `factor` columns, `height` times, averaging each into a row of `reduced` pixels.
template <typename Sum>
void reduceRows(const std::uint8_t* pixels, std::size_t sourceWidth, std::size_t reduced,
                std::size_t height, std::size_t factor, std::uint8_t* out) {
  const std::size_t used = reduced * factor;
  std::vector<Sum> columnSums(used);
  for (std::size_t y = 0; y < height; ++y, out += reduced) {
    const std::uint8_t* first = pixels + y * factor * sourceWidth;
    std::copy(first, first + used, columnSums.begin());
    for (std::size_t dy = 1; dy < factor; ++dy) {
      const std::uint8_t* row = first + dy * sourceWidth;
      for (std::size_t x = 0; x < used; ++x) {
        columnSums[x] = static_cast<Sum>(columnSums[x] + row[x]);
      }
    }
    averageColumns(columnSums.data(), out, reduced, factor);
  }
}

// Column sums of up to this many rows fit 16 bits, twice as many to a vector add as 32-bit ones.
constexpr std::size_t kMaxNarrowFactor = 65535 / 255;

}  // namespace

int reductionFactor(int width, int height) noexcept {
  return std::max(1, (std::min(width, height) + kReducedSide / 2) / kReducedSide);
}

TLuminanceSourcePtr reducedLuminances(const TLuminanceSource& source, int factor) {
  if (factor < 1) {
    return nullptr;
  }
  const int width = source.Width() / factor;
  const int height = source.Height() / factor;
  if (width < kMinSide || height < kMinSide) {
    return nullptr;
  }
  const std::span<const std::uint8_t> pixels = source.Matrix();
  const auto sourceWidth = static_cast<std::size_t>(source.Width());
  const auto w = static_cast<std::size_t>(width);
  const auto f = static_cast<std::size_t>(factor);
  std::vector<std::uint8_t> reduced(w * static_cast<std::size_t>(height));
  // The f source rows of an output row are first summed down each column (a plain loop over
  // whole rows, which the compiler vectorizes), then across f columns.
  const auto rows = static_cast<std::size_t>(height);
  if (f <= kMaxNarrowFactor) {
    reduceRows<std::uint16_t>(pixels.data(), sourceWidth, w, rows, f, reduced.data());
  } else {
    reduceRows<std::uint32_t>(pixels.data(), sourceWidth, w, rows, f, reduced.data());
  }
  // Copied once more into the source: a small picture, and no private constructor reached.
  return std::make_shared<TRGBLuminanceSource>(reduced, width, height, TBitmapFormat::Gray8);
}

}  // namespace tavoli::QrCode::Internal
