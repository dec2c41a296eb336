#include "engine/QrCode/Internal/FormatProbe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/QrCode/Internal/FormatInformation.h"

namespace tavoli::QrCode::Internal {
namespace {

// The words a printed copy may hold: masked as it should be, and unmasked as some writers
// leave it (the decoder reads both).
constexpr std::array<int, 64> kFormatWords = [] {
  std::array<int, 64> words{};
  for (int data = 0; data < 32; ++data) {
    words[static_cast<std::size_t>(data)] = formatCodeWord(data) ^ kFormatInfoMask;
    words[static_cast<std::size_t>(data + 32)] = formatCodeWord(data);
  }
  return words;
}();

// Module (x, y) of the grid through the affine map that puts the finder centres at 3.5
// modules from their corners; the same frame as the detector's without an alignment pattern.
class TGridProbe {
 public:
  TGridProbe(const Common::TBitMatrix& image, const IResultPoint& topLeft,
             const IResultPoint& topRight, const IResultPoint& bottomLeft, int dimension) noexcept
      : FImage(&image), FOriginX(topLeft.x()), FOriginY(topLeft.y()) {
    const float span = static_cast<float>(dimension - 7);
    FxStepX = (topRight.x() - topLeft.x()) / span;
    FxStepY = (topRight.y() - topLeft.y()) / span;
    FyStepX = (bottomLeft.x() - topLeft.x()) / span;
    FyStepY = (bottomLeft.y() - topLeft.y()) / span;
  }

  [[nodiscard]] bool dark(int x, int y) const noexcept {
    const float u = static_cast<float>(x) + 0.5f - 3.5f;
    const float v = static_cast<float>(y) + 0.5f - 3.5f;
    const float px = std::floor(FOriginX + u * FxStepX + v * FyStepX);
    const float py = std::floor(FOriginY + u * FxStepY + v * FyStepY);
    // The comparisons also refuse NaN.
    if (!(px >= 0.0f && py >= 0.0f && px < static_cast<float>(FImage->width()) &&
          py < static_cast<float>(FImage->height()))) {
      return false;
    }
    return FImage->getBit(static_cast<int>(px), static_cast<int>(py));
  }

 private:
  const Common::TBitMatrix* FImage;
  float FOriginX;
  float FOriginY;
  float FxStepX = 0.0f;
  float FxStepY = 0.0f;
  float FyStepX = 0.0f;
  float FyStepY = 0.0f;
};

// The two copies, read in the order the bit-matrix parser reads them; `mirrored` swaps the
// axes as that parser does for a mirror-image symbol.
std::pair<int, int> readCopies(const TGridProbe& probe, int dimension, bool mirrored) noexcept {
  const auto bit = [&](int x, int y) {
    return static_cast<int>(mirrored ? probe.dark(y, x) : probe.dark(x, y));
  };
  int first = 0;
  for (int x = 0; x < 6; ++x) {
    first = (first << 1) | bit(x, 8);
  }
  first = (first << 1) | bit(7, 8);
  first = (first << 1) | bit(8, 8);
  first = (first << 1) | bit(8, 7);
  for (int y = 5; y >= 0; --y) {
    first = (first << 1) | bit(8, y);
  }
  int second = 0;
  for (int y = dimension - 1; y >= dimension - 7; --y) {
    second = (second << 1) | bit(8, y);
  }
  for (int x = dimension - 8; x < dimension; ++x) {
    second = (second << 1) | bit(x, 8);
  }
  return {first, second};
}

bool copiesRead(int first, int second) noexcept {
  for (const int word : kFormatWords) {
    const int firstDistance = TFormatInformation::numBitsDiffering(first, word);
    const int secondDistance = TFormatInformation::numBitsDiffering(second, word);
    if ((firstDistance <= 3 && secondDistance <= 3) || firstDistance <= 1 || secondDistance <= 1) {
      return true;
    }
  }
  return false;
}

}  // namespace

int formatInformationDistance(const Common::TBitMatrix& image, const IResultPoint& topLeft,
                              const IResultPoint& topRight, const IResultPoint& bottomLeft,
                              int dimension) noexcept {
  if (dimension < 21) {
    return 30;
  }
  const TGridProbe probe(image, topLeft, topRight, bottomLeft, dimension);
  int best = 30;
  for (const bool mirrored : {false, true}) {
    const auto [first, second] = readCopies(probe, dimension, mirrored);
    for (const int word : kFormatWords) {
      best = std::min(best, TFormatInformation::numBitsDiffering(first, word) +
                                TFormatInformation::numBitsDiffering(second, word));
    }
  }
  return best;
}

bool formatInformationReads(const Common::TBitMatrix& image, const IResultPoint& topLeft,
                            const IResultPoint& topRight, const IResultPoint& bottomLeft,
                            int dimension) noexcept {
  if (dimension < 21) {
    return false;
  }
  const TGridProbe probe(image, topLeft, topRight, bottomLeft, dimension);
  for (const bool mirrored : {false, true}) {
    const auto [first, second] = readCopies(probe, dimension, mirrored);
    if (copiesRead(first, second)) {
      return true;
    }
  }
  return false;
}

}  // namespace tavoli::QrCode::Internal
