// Reads the codewords of a sampled ECC 200 Data Matrix grid in the module placement order of
// ISO/IEC 16022.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/Version.h"

namespace tavoli::Datamatrix::Internal {

// Made for one decode of one grid; keeps its own copies of the data modules and of the modules
// already read. Not thread-safe.
class TBitMatrixParser final {
 public:
  // Looks the version up by the grid's size (height 8 … 144 and even). With no version, Version()
  // is nullptr and readCodewords must not be called.
  explicit TBitMatrixParser(const Common::TBitMatrix& BitMatrix);

  // The symbol's version, or nullptr when the grid has no ECC 200 size. Shared; never freed.
  [[nodiscard]] const TVersion* Version() const noexcept { return Fversion; }

  // The data modules without the finder and timing borders of the data regions. Throws
  // EArgumentException "Dimension of bitMarix must match the version size" when the matrix's
  // height differs from the version's symbol rows. REQUIRES: Version() != nullptr.
  [[nodiscard]] Common::TBitMatrix extractDataRegion(const Common::TBitMatrix& BitMatrix) const;

  // The version's totalCodewords() codewords in placement order, or nullopt when the placement
  // yields another count. Call once per parser. REQUIRES: Version() != nullptr.
  [[nodiscard]] std::optional<std::vector<std::uint8_t>> readCodewords();

 private:
  [[nodiscard]] bool moduleBit(int row, int column, int numRows, int numColumns);
  [[nodiscard]] std::uint8_t shapeCodeword(int row, int column, int numRows, int numColumns);
  // Reads the corner shape with index `corner` (0 … 3) in the placement order.
  [[nodiscard]] std::uint8_t cornerCodeword(std::size_t corner, int numRows, int numColumns);

  const TVersion* Fversion = nullptr;
  std::optional<Common::TBitMatrix> mappingBitMatrix;
  std::optional<Common::TBitMatrix> readMappingMatrix;
};

}  // namespace tavoli::Datamatrix::Internal
