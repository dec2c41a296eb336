#include "engine/QrCode/Internal/InvertedMatrix.h"

#include <cstdint>

#include "engine/Common/BitArray.h"

namespace tavoli::QrCode::Internal {

Common::TBitMatrix invertedCopy(const Common::TBitMatrix& matrix) {
  Common::TBitMatrix inverted(matrix.width(), matrix.height());
  Common::TBitArray row(matrix.width());
  for (int y = 0; y < matrix.height(); ++y) {
    matrix.getRow(y, row);
    // The padding bits past the width flip too; nothing reads them.
    for (std::uint32_t& word : row.Bits()) {
      word = ~word;
    }
    inverted.setRow(y, row);
  }
  return inverted;
}

}  // namespace tavoli::QrCode::Internal
