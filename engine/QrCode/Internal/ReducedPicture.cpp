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
  const std::size_t used = w * f;
  std::vector<std::uint32_t> columnSums(used);
  const std::uint32_t area = static_cast<std::uint32_t>(f * f);
  for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
    std::fill(columnSums.begin(), columnSums.end(), 0u);
    for (std::size_t dy = 0; dy < f; ++dy) {
      const std::uint8_t* row = pixels.data() + (y * f + dy) * sourceWidth;
      for (std::size_t x = 0; x < used; ++x) {
        columnSums[x] += row[x];
      }
    }
    std::uint8_t* out = reduced.data() + y * w;
    const std::uint32_t* block = columnSums.data();
    for (std::size_t x = 0; x < w; ++x, block += f) {
      std::uint32_t sum = 0;
      for (std::size_t dx = 0; dx < f; ++dx) {
        sum += block[dx];
      }
      out[x] = static_cast<std::uint8_t>((sum + area / 2) / area);
    }
  }
  // Copied once more into the source: a small picture, and no private constructor reached.
  return std::make_shared<TRGBLuminanceSource>(reduced, width, height, TBitmapFormat::Gray8);
}

}  // namespace tavoli::QrCode::Internal
