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
  bool corner1Read = false;
  bool corner2Read = false;
  bool corner3Read = false;
  bool corner4Read = false;

  // ISO/IEC 16022 Annex F: codewords are placed along diagonals sweeping up-right and
  // down-left, with four special shapes for the corners that the sweep cannot cover.
  while (row < numRows || column < numColumns) {
    if (row == numRows && column == 0 && !corner1Read) {
      store(cornerCodeword1(numRows, numColumns));
      row -= 2;
      column += 2;
      corner1Read = true;
    } else if (row == numRows - 2 && column == 0 && (numColumns & 3) != 0 && !corner2Read) {
      store(cornerCodeword2(numRows, numColumns));
      row -= 2;
      column += 2;
      corner2Read = true;
    } else if (row == numRows + 4 && column == 2 && (numColumns & 7) == 0 && !corner3Read) {
      store(cornerCodeword3(numRows, numColumns));
      row -= 2;
      column += 2;
      corner3Read = true;
    } else if (row == numRows - 2 && column == 0 && (numColumns & 7) == 4 && !corner4Read) {
      store(cornerCodeword4(numRows, numColumns));
      row -= 2;
      column += 2;
      corner4Read = true;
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

std::uint8_t TBitMatrixParser::cornerCodeword1(int numRows, int numColumns) {
  const std::array<TModule, 8> modules{{{numRows - 1, 0},
                                        {numRows - 1, 1},
                                        {numRows - 1, 2},
                                        {0, numColumns - 2},
                                        {0, numColumns - 1},
                                        {1, numColumns - 1},
                                        {2, numColumns - 1},
                                        {3, numColumns - 1}}};
  return readShape(modules, [&](int r, int c) { return moduleBit(r, c, numRows, numColumns); });
}

std::uint8_t TBitMatrixParser::cornerCodeword2(int numRows, int numColumns) {
  const std::array<TModule, 8> modules{{{numRows - 3, 0},
                                        {numRows - 2, 0},
                                        {numRows - 1, 0},
                                        {0, numColumns - 4},
                                        {0, numColumns - 3},
                                        {0, numColumns - 2},
                                        {0, numColumns - 1},
                                        {1, numColumns - 1}}};
  return readShape(modules, [&](int r, int c) { return moduleBit(r, c, numRows, numColumns); });
}

std::uint8_t TBitMatrixParser::cornerCodeword3(int numRows, int numColumns) {
  const std::array<TModule, 8> modules{{{numRows - 1, 0},
                                        {numRows - 1, numColumns - 1},
                                        {0, numColumns - 3},
                                        {0, numColumns - 2},
                                        {0, numColumns - 1},
                                        {1, numColumns - 3},
                                        {1, numColumns - 2},
                                        {1, numColumns - 1}}};
  return readShape(modules, [&](int r, int c) { return moduleBit(r, c, numRows, numColumns); });
}

std::uint8_t TBitMatrixParser::cornerCodeword4(int numRows, int numColumns) {
  const std::array<TModule, 8> modules{{{numRows - 3, 0},
                                        {numRows - 2, 0},
                                        {numRows - 1, 0},
                                        {0, numColumns - 2},
                                        {0, numColumns - 1},
                                        {1, numColumns - 1},
                                        {2, numColumns - 1},
                                        {3, numColumns - 1}}};
  return readShape(modules, [&](int r, int c) { return moduleBit(r, c, numRows, numColumns); });
}

}  // namespace tavoli::Datamatrix::Internal
