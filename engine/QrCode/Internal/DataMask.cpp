/*
 * Holds the eight QR data masks and applies them to a grid. A mask is chosen by its reference
 * number, and a switch on that number picks a template instance, so the condition is fixed before
 * the loops over the modules start. Both the single-module query and the whole-grid pass use the
 * same conditions. Applying a mask twice restores the grid.
 */
#include "engine/QrCode/Internal/DataMask.h"

#include <array>
#include <cstddef>

#include "engine/Exceptions.h"

namespace tavoli::QrCode::Internal {

struct TDataMaskTable {
  // Entry n holds mask n, so the reference serves directly as the index. Static storage keeps the
  // references handed out by forReference valid.
  static constexpr std::array<TDataMask, 8> kMasks{TDataMask(0), TDataMask(1), TDataMask(2),
                                                   TDataMask(3), TDataMask(4), TDataMask(5),
                                                   TDataMask(6), TDataMask(7)};
};

namespace {

// The mask conditions, row i and column j both non-negative.
template <int Reference>
constexpr bool masked(int i, int j) noexcept {
  if constexpr (Reference == 0) {
    return ((i + j) & 1) == 0;
  } else if constexpr (Reference == 1) {
    return (i & 1) == 0;
  } else if constexpr (Reference == 2) {
    return j % 3 == 0;
  } else if constexpr (Reference == 3) {
    return (i + j) % 3 == 0;
  } else if constexpr (Reference == 4) {
    // Integer division makes blocks two rows high and three columns wide: row 2, column 3 gives 1
    // + 1 = 2, which is even and so masked.
    return (((i / 2) + (j / 3)) & 1) == 0;
  } else if constexpr (Reference == 5) {
    const int product = i * j;
    // Both remainders must be zero, so only products divisible by 6 are masked.
    return (product & 1) + (product % 3) == 0;
  } else if constexpr (Reference == 6) {
    const int product = i * j;
    // Here the sum need only be even: product 1 gives 1 + 1 = 2 and is masked, though mask 5
    // leaves it alone.
    return (((product & 1) + (product % 3)) & 1) == 0;
  } else {
    return ((((i + j) & 1) + ((i * j) % 3)) & 1) == 0;
  }
}

template <int Reference>
void unmask(Common::TBitMatrix& bits, int dimension) noexcept {
  for (int i = 0; i < dimension; ++i) {
    for (int j = 0; j < dimension; ++j) {
      if (masked<Reference>(i, j)) {
        // The grid takes the column first, so the row and column change places here.
        bits.flip(j, i);
      }
    }
  }
}

}  // namespace

const TDataMask& TDataMask::forReference(int reference) {
  if (reference < 0 || reference > 7) {
    throw EArgumentException("Invalid arguments");
  }
  return TDataMaskTable::kMasks[static_cast<std::size_t>(reference)];
}

bool TDataMask::maskAt(int i, int j) const noexcept {
  switch (Freference) {
    case 0:
      return masked<0>(i, j);
    case 1:
      return masked<1>(i, j);
    case 2:
      return masked<2>(i, j);
    case 3:
      return masked<3>(i, j);
    case 4:
      return masked<4>(i, j);
    case 5:
      return masked<5>(i, j);
    case 6:
      return masked<6>(i, j);
    default:
      return masked<7>(i, j);
  }
}

void TDataMask::unmaskBitMatrix(Common::TBitMatrix& bits, int dimension) const noexcept {
  switch (Freference) {
    case 0:
      unmask<0>(bits, dimension);
      break;
    case 1:
      unmask<1>(bits, dimension);
      break;
    case 2:
      unmask<2>(bits, dimension);
      break;
    case 3:
      unmask<3>(bits, dimension);
      break;
    case 4:
      unmask<4>(bits, dimension);
      break;
    case 5:
      unmask<5>(bits, dimension);
      break;
    case 6:
      unmask<6>(bits, dimension);
      break;
    default:
      unmask<7>(bits, dimension);
      break;
  }
}

}  // namespace tavoli::QrCode::Internal
