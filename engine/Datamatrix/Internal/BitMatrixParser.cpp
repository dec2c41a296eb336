#include "engine/Datamatrix/Internal/BitMatrixParser.h"

#include <array>
#include <cassert>
#include <utility>

#include "engine/Exceptions.h"

namespace tavoli::Datamatrix::Internal {
namespace {

// Row and column of a module inside a codeword's eight, most significant bit first.
struct TModule {
  int row;
  int column;
};

// The four corner shapes the diagonal sweep cannot cover. A negative row or column counts back
// from the far edge of the mapping matrix (-1 is the last row or column).
constexpr std::array<std::array<TModule, 8>, 4> kCornerShapes{{
    {{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
    {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}},
    {{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}},
    {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
}};

// The corner shape whose reading starts where the sweep stands, as an index into kCornerShapes;
// which corners a size has depends on its number of rows and columns.
std::optional<std::size_t> cornerStartingAt(int row, int column, int numRows, int numColumns) {
  if (row == numRows && column == 0) {
    return 0;
  }
  if (row == numRows - 2 && column == 0 && (numColumns & 3) != 0) {
    return 1;
  }
  if (row == numRows + 4 && column == 2 && (numColumns & 7) == 0) {
    return 2;
  }
  if (row == numRows - 2 && column == 0 && (numColumns & 7) == 4) {
    return 3;
  }
  return std::nullopt;
}

}  // namespace

TBitMatrixParser::TBitMatrixParser(const Common::TBitMatrix& BitMatrix) {
  const int dimension = BitMatrix.height();
  if (dimension < 8 || dimension > 144 || (dimension & 1) != 0) {
    return;
  }
  Fversion = TVersion::getVersionForDimensions(dimension, BitMatrix.width());
  if (Fversion == nullptr) {
    return;
  }
  mappingBitMatrix.emplace(extractDataRegion(BitMatrix));
  readMappingMatrix.emplace(mappingBitMatrix->width(), mappingBitMatrix->height());
}

Common::TBitMatrix TBitMatrixParser::extractDataRegion(const Common::TBitMatrix& BitMatrix) const {
  assert(Fversion != nullptr);
  const int symbolSizeRows = Fversion->symbolSizeRows();
  const int symbolSizeColumns = Fversion->symbolSizeColumns();
  if (BitMatrix.height() != symbolSizeRows) {
    throw EArgumentException("Dimension of bitMarix must match the version size");
  }
  const int dataRegionSizeRows = Fversion->dataRegionSizeRows();
  const int dataRegionSizeColumns = Fversion->dataRegionSizeColumns();
  const int numDataRegionsRow = symbolSizeRows / dataRegionSizeRows;
  const int numDataRegionsColumn = symbolSizeColumns / dataRegionSizeColumns;
  const int sizeDataRegionRow = numDataRegionsRow * dataRegionSizeRows;
  const int sizeDataRegionColumn = numDataRegionsColumn * dataRegionSizeColumns;

  Common::TBitMatrix result(sizeDataRegionColumn, sizeDataRegionRow);
  for (int dataRegionRow = 0; dataRegionRow < numDataRegionsRow; ++dataRegionRow) {
    const int dataRegionRowOffset = dataRegionRow * dataRegionSizeRows;
    for (int dataRegionColumn = 0; dataRegionColumn < numDataRegionsColumn; ++dataRegionColumn) {
      const int dataRegionColumnOffset = dataRegionColumn * dataRegionSizeColumns;
      for (int i = 0; i < dataRegionSizeRows; ++i) {
        // Each region sits inside a one-module border: the solid finder edges and the timing
        // edges opposite them.
        const int readRowOffset = dataRegionRow * (dataRegionSizeRows + 2) + 1 + i;
        const int writeRowOffset = dataRegionRowOffset + i;
        for (int j = 0; j < dataRegionSizeColumns; ++j) {
          const int readColumnOffset = dataRegionColumn * (dataRegionSizeColumns + 2) + 1 + j;
          if (BitMatrix.getBit(readColumnOffset, readRowOffset)) {
            result.setBit(dataRegionColumnOffset + j, writeRowOffset, true);
          }
        }
      }
    }
  }
  return result;
}

std::optional<std::vector<std::uint8_t>> TBitMatrixParser::readCodewords() {
  assert(Fversion != nullptr);
  const int totalCodewords = Fversion->totalCodewords();
  std::vector<std::uint8_t> result(static_cast<std::size_t>(totalCodewords));
  std::size_t resultOffset = 0;
  const auto store = [&](std::uint8_t codeword) {
    // The placement of every valid size yields exactly totalCodewords codewords; a surplus
    // is only counted so that the mismatch below rejects it.
    if (resultOffset < result.size()) {
      result[resultOffset] = codeword;
    }
    ++resultOffset;
  };

  int row = 4;
  int column = 0;
  const int numRows = mappingBitMatrix->height();
  const int numColumns = mappingBitMatrix->width();
  std::array<bool, kCornerShapes.size()> cornerRead{};

  // ISO/IEC 16022 Annex F: codewords are placed along diagonals sweeping up-right and
  // down-left, with four special shapes for the corners that the sweep cannot cover.
  while (row < numRows || column < numColumns) {
    const std::optional<std::size_t> corner = cornerStartingAt(row, column, numRows, numColumns);
    if (corner && !cornerRead[*corner]) {
      store(cornerCodeword(*corner, numRows, numColumns));
      cornerRead[*corner] = true;
      row -= 2;
      column += 2;
    } else {
      while (row >= 0 && column < numColumns) {
        if (row < numRows && column >= 0 && !readMappingMatrix->getBit(column, row)) {
          store(shapeCodeword(row, column, numRows, numColumns));
        }
        row -= 2;
        column += 2;
      }
      row += 1;
      column += 3;

      while (row < numRows && column >= 0) {
        if (row >= 0 && column < numColumns && !readMappingMatrix->getBit(column, row)) {
          store(shapeCodeword(row, column, numRows, numColumns));
        }
        row += 2;
        column -= 2;
      }
      row += 3;
      column += 1;
    }
  }

  if (resultOffset != result.size()) {
    return std::nullopt;
  }
  return result;
}

bool TBitMatrixParser::moduleBit(int row, int column, int numRows, int numColumns) {
  // Modules beyond an edge wrap round to the opposite edge (ISO/IEC 16022 Annex F.2).
  if (row < 0) {
    row += numRows;
    column += 4 - ((numRows + 4) & 7);
  }
  if (column < 0) {
    column += numColumns;
    row += 4 - ((numColumns + 4) & 7);
  }
  // Every ECC 200 size keeps the wrapped module inside the matrix; checked all the same so that
  // no size can ever write outside it.
  assert(row >= 0 && row < numRows && column >= 0 && column < numColumns);
  if (row < 0 || row >= numRows || column < 0 || column >= numColumns) {
    return false;
  }
  readMappingMatrix->setBit(column, row, true);
  return mappingBitMatrix->getBit(column, row);
}

namespace {

template <typename ModuleBit>
std::uint8_t readShape(const std::array<TModule, 8>& modules, ModuleBit&& moduleBitAt) {
  unsigned value = 0;
  for (const TModule& module : modules) {
    value <<= 1;
    if (moduleBitAt(module.row, module.column)) {
      value |= 1u;
    }
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

std::uint8_t TBitMatrixParser::shapeCodeword(int row, int column, int numRows, int numColumns) {
  const std::array<TModule, 8> modules{{{row - 2, column - 2},
                                        {row - 2, column - 1},
                                        {row - 1, column - 2},
                                        {row - 1, column - 1},
                                        {row - 1, column},
                                        {row, column - 2},
                                        {row, column - 1},
                                        {row, column}}};
  return readShape(modules, [&](int r, int c) { return moduleBit(r, c, numRows, numColumns); });
}

std::uint8_t TBitMatrixParser::cornerCodeword(std::size_t corner, int numRows, int numColumns) {
  std::array<TModule, 8> modules{};
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const TModule& module = kCornerShapes[corner][i];
    modules[i] = {module.row < 0 ? numRows + module.row : module.row,
                  module.column < 0 ? numColumns + module.column : module.column};
  }
  return readShape(modules, [&](int r, int c) { return moduleBit(r, c, numRows, numColumns); });
}

}  // namespace tavoli::Datamatrix::Internal
