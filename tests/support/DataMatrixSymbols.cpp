/*
 * Draws Data Matrix symbols from text or from codewords, for tests that need a known picture. Text
 * becomes ASCII codewords, is padded to the symbol's capacity, split into blocks, given check
 * codewords and interleaved into one stream. That stream is laid out on a mapping matrix without
 * borders, which is then cut into regions, each framed by its finder and timing edges. The stages
 * can be entered separately, so a test can supply its own data codewords or a complete stream.
 */
#include "tests/support/DataMatrixSymbols.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/Common/ReedSolomon/GenericGF.h"
#include "engine/Datamatrix/Internal/Version.h"
#include "tests/support/ReedSolomonEncoder.h"

namespace tavoli::test {
namespace {

using Datamatrix::Internal::TVersion;

// Rows and columns must form a size the version table knows; the assertion stops on others.
const TVersion& versionFor(int rows, int columns) {
  const TVersion* version = TVersion::getVersionForDimensions(rows, columns);
  assert(version != nullptr);
  return *version;
}

// The placement routine of ISO/IEC 16022 Annex F.3, which writes into an array of codeword
// and bit numbers: 10 · codeword + bit, codewords counted from 1 and bits from 1 (the most
// significant) to 8; 0 means unplaced.
class TPlacement {
 public:
  TPlacement(int nrow, int ncol)
      : nrow_(nrow), ncol_(ncol), array_(static_cast<std::size_t>(nrow * ncol), 0) {}

  // Sweeps diagonally up to the right, then down to the left, giving each free anchor the next
  // codeword. In an 8 x 8 matrix the first sweep places codewords 1 to 3 at (4,0), (2,2) and
  // (0,4), the second places 4 to 7, and the eighth at (6,6) fills the 64 modules. Must run once
  // before at() is read.
  void run() {
    int chr = 1;
    int row = 4;
    int col = 0;
    do {
      // The corner tests look at where an upward sweep starts, so they come before it. A corner
      // takes its codeword number first, and its modules then count as occupied.
      if (row == nrow_ && col == 0) {
        corner(0, chr++);
      }
      if (row == nrow_ - 2 && col == 0 && ncol_ % 4 != 0) {
        corner(1, chr++);
      }
      if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4) {
        corner(2, chr++);
      }
      if (row == nrow_ + 4 && col == 2 && ncol_ % 8 == 0) {
        corner(3, chr++);
      }
      do {
        // Sweeps pass outside the matrix, so the bounds are tested before at() is called. A
        // nonzero anchor already belongs to a corner shape or to a wrapped codeword.
        if (row < nrow_ && col >= 0 && at(row, col) == 0) {
          utah(row, col, chr++);
        }
        row -= 2;
        col += 2;
      } while (row >= 0 && col < ncol_);
      row += 1;
      col += 3;
      do {
        if (row >= 0 && col < ncol_ && at(row, col) == 0) {
          utah(row, col, chr++);
        }
        row += 2;
        col -= 2;
      } while (row < nrow_ && col >= 0);
      row += 3;
      col += 1;
    } while (row < nrow_ || col < ncol_);
    // The fixed pattern of the unreached lower-right corner: dark on its diagonal.
    if (at(nrow_ - 1, ncol_ - 1) == 0) {
      // A bare 1 cannot be mistaken for a codeword module, whose smallest value is 11. The two
      // neighbours off the diagonal stay 0 and are drawn light.
      at(nrow_ - 1, ncol_ - 1) = 1;
      at(nrow_ - 2, ncol_ - 2) = 1;
    }
  }

  int& at(int row, int col) { return array_[static_cast<std::size_t>(row * ncol_ + col)]; }

 private:
  // A shape crossing the top or left edge continues at the opposite one, shifted sideways by an
  // amount that depends on the size. With 10 rows, (-1, 5) becomes (9, 3), as 4 - 14 % 8 is -2.
  // The row goes first because its shift can make the column negative, which the second step then
  // corrects.
  void module(int row, int col, int chr, int bit) {
    if (row < 0) {
      row += nrow_;
      col += 4 - ((nrow_ + 4) % 8);
    }
    if (col < 0) {
      col += ncol_;
      row += 4 - ((ncol_ + 4) % 8);
    }
    at(row, col) = 10 * chr + bit;
  }

  // The anchor is the lower right module and holds the least significant bit. The shape is a 3 x 3
  // square without its upper right module.
  void utah(int row, int col, int chr) {
    module(row - 2, col - 2, chr, 1);
    module(row - 2, col - 1, chr, 2);
    module(row - 1, col - 2, chr, 3);
    module(row - 1, col - 1, chr, 4);
    module(row - 1, col, chr, 5);
    module(row, col - 2, chr, 6);
    module(row, col - 1, chr, 7);
    module(row, col, chr, 8);
  }

  // The four corner shapes in the order run() meets them, eight modules each from the most
  // significant bit; a negative row or column counts back from the far edge.
  struct TCell {
    int row;
    int col;
  };

  static constexpr std::array<std::array<TCell, 8>, 4> kCorners{{
      {{{-1, 0}, {-1, 1}, {-1, 2}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
      {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -4}, {0, -3}, {0, -2}, {0, -1}, {1, -1}}},
      {{{-3, 0}, {-2, 0}, {-1, 0}, {0, -2}, {0, -1}, {1, -1}, {2, -1}, {3, -1}}},
      {{{-1, 0}, {-1, -1}, {0, -3}, {0, -2}, {0, -1}, {1, -3}, {1, -2}, {1, -1}}},
  }};

  void corner(std::size_t which, int chr) {
    int bit = 1;
    for (const TCell& cell : kCorners[which]) {
      // Negative offsets are resolved here, before module() sees them, because its wrapping would
      // also shift them sideways.
      module(cell.row < 0 ? nrow_ + cell.row : cell.row, cell.col < 0 ? ncol_ + cell.col : cell.col,
             chr, bit++);
    }
  }

  int nrow_;
  int ncol_;
  std::vector<int> array_;
};

}  // namespace

// Digits pair up greedily from the left: "123" gives 142 for "12" and 52 for "3". Bytes from 128
// up take two codewords, 235 and the value less 127, so 233 becomes 235, 106.
std::vector<std::uint8_t> dmAsciiCodewords(std::string_view text) {
  std::vector<std::uint8_t> codewords;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool digit = c >= '0' && c <= '9';
    if (digit && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
      codewords.push_back(static_cast<std::uint8_t>(130 + (c - '0') * 10 + (text[i + 1] - '0')));
      ++i;
    } else if (c >= 128) {
      codewords.push_back(235);
      codewords.push_back(static_cast<std::uint8_t>(c - 127));
    } else {
      codewords.push_back(static_cast<std::uint8_t>(c + 1));
    }
  }
  return codewords;
}

// The first pad is a plain 129 and later ones are scrambled by their position, counted from 1.
// With one data codeword and a capacity of 3, position 2 holds 129 and position 3 gets 129 + 447 %
// 253 + 1 = 324, less 254, which is 70. Data that fills the capacity gets no pad.
std::vector<std::uint8_t> dmPadded(std::span<const std::uint8_t> data, int capacity) {
  assert(std::ssize(data) <= capacity);
  std::vector<std::uint8_t> result(data.begin(), data.end());
  if (std::ssize(result) < capacity) {
    result.push_back(129);
  }
  while (std::ssize(result) < capacity) {
    const int position = static_cast<int>(result.size()) + 1;
    int value = 129 + ((149 * position) % 253) + 1;
    if (value > 254) {
      value -= 254;
    }
    result.push_back(static_cast<std::uint8_t>(value));
  }
  return result;
}

int dmDataCapacity(int rows, int columns) {
  int capacity = 0;
  for (const TVersion::TECB& group : versionFor(rows, columns).ecBlocks().ECBBlocksValue()) {
    capacity += group.count() * group.dataCodewords();
  }
  return capacity;
}

// Sizes here are those of the mapping matrix, without finder or timing edges. The bit matrix takes
// column before row, the reverse of the placement array.
Common::TBitMatrix dmPlaceCodewords(int numRows, int numColumns,
                                    std::span<const std::uint8_t> codewords) {
  TPlacement placement(numRows, numColumns);
  placement.run();
  Common::TBitMatrix result(numColumns, numRows);
  for (int row = 0; row < numRows; ++row) {
    for (int col = 0; col < numColumns; ++col) {
      const int value = placement.at(row, col);
      bool dark;
      if (value < 10) {
        dark = value == 1;
      } else {
        // A value of 38 means codeword 3, bit 8: index 2 and a shift of 0. A value of 11 means
        // index 0 and a shift of 7, the top bit.
        const auto chr = static_cast<std::size_t>(value / 10 - 1);
        const int bit = value % 10;
        assert(chr < codewords.size());
        dark = ((codewords[chr] >> (8 - bit)) & 1) != 0;
      }
      if (dark) {
        result.setBit(col, row, true);
      }
    }
  }
  return result;
}

// The data must already fill the capacity exactly; dmPadded does that for shorter input. The flag
// matters only where blocks differ in length, since otherwise the data ends on a full round and
// both orders agree.
Common::TBitMatrix buildDataMatrixModules(int rows, int columns,
                                          std::span<const std::uint8_t> dataCodewords,
                                          bool checkRoundRestarts) {
  const TVersion& version = versionFor(rows, columns);
  const TVersion::TECBlocks& ecBlocks = version.ecBlocks();
  assert(std::ssize(dataCodewords) == dmDataCapacity(rows, columns));

  // Data codewords are dealt to the blocks in turn (ISO/IEC 16022 §5.9.3)…
  std::vector<std::vector<int>> blocks;
  for (const TVersion::TECB& group : ecBlocks.ECBBlocksValue()) {
    for (int i = 0; i < group.count(); ++i) {
      blocks.emplace_back();
    }
  }
  const std::size_t blockCount = blocks.size();
  for (std::size_t p = 0; p < dataCodewords.size(); ++p) {
    blocks[p % blockCount].push_back(dataCodewords[p]);
  }
  TReedSolomonEncoder encoder(Common::ReedSolomon::TGenericGF::Gf256Base1());
  for (std::vector<int>& block : blocks) {
    // The encoded block keeps its data in front, so one cursor per block can run from data into
    // check codewords.
    block = encoder.encode(block, ecBlocks.ECCodewords());
  }
  // …and the whole stream is one continuous round over the blocks, so where blocks differ
  // in length the check codewords carry on from the block after the last data codeword.
  std::vector<std::uint8_t> stream;
  std::vector<std::size_t> cursor(blockCount, 0);
  for (std::size_t p = 0; stream.size() < static_cast<std::size_t>(version.totalCodewords()); ++p) {
    // True for a single pass, as the push below makes the stream longer than the data. In a 144 x
    // 144 symbol with 1558 data codewords in 10 blocks, the check codewords start at block index 0
    // with the restart and at index 8 without it.
    if (checkRoundRestarts && stream.size() == dataCodewords.size()) {
      p = 0;
    }
    const std::size_t b = p % blockCount;
    stream.push_back(static_cast<std::uint8_t>(blocks[b][cursor[b]++]));
  }

  return dmSymbolFromCodewords(rows, columns, stream);
}

Common::TBitMatrix dmSymbolFromCodewords(int rows, int columns,
                                         std::span<const std::uint8_t> codewords) {
  const TVersion& version = versionFor(rows, columns);
  assert(std::ssize(codewords) == version.totalCodewords());
  const int regionRows = version.dataRegionSizeRows();
  const int regionColumns = version.dataRegionSizeColumns();
  // Each region carries a one-module edge on every side, hence the 2. A 32 x 32 symbol with 14 x
  // 14 regions has two each way and a 28 x 28 mapping matrix.
  const int regionsDown = rows / (regionRows + 2);
  const int regionsAcross = columns / (regionColumns + 2);
  const Common::TBitMatrix mapping =
      dmPlaceCodewords(regionsDown * regionRows, regionsAcross * regionColumns, codewords);

  Common::TBitMatrix symbol(columns, rows);
  for (int rr = 0; rr < regionsDown; ++rr) {
    for (int rc = 0; rc < regionsAcross; ++rc) {
      const int top = rr * (regionRows + 2);
      const int left = rc * (regionColumns + 2);
      const int bottom = top + regionRows + 1;
      const int right = left + regionColumns + 1;
      // Solid finder edges on the left and bottom, alternating timing edges on the top (dark
      // from the left) and on the right (dark from the bottom).
      for (int y = top; y <= bottom; ++y) {
        symbol.setBit(left, y, true);
        // Region heights and widths are even, so the bottom row has an odd offset and is dark
        // here, while the top right corner stays light under both timing rules.
        if ((y - top) % 2 == 1) {
          symbol.setBit(right, y, true);
        }
      }
      for (int x = left; x <= right; ++x) {
        symbol.setBit(x, bottom, true);
        if ((x - left) % 2 == 0) {
          symbol.setBit(x, top, true);
        }
      }
      for (int i = 0; i < regionRows; ++i) {
        for (int j = 0; j < regionColumns; ++j) {
          // Skips the edges between regions: in the 32 x 32 example, mapping row 14 opens the
          // second region and lands on symbol row 17.
          if (mapping.getBit(rc * regionColumns + j, rr * regionRows + i)) {
            symbol.setBit(left + 1 + j, top + 1 + i, true);
          }
        }
      }
    }
  }
  return symbol;
}

// Text whose codewords exceed the symbol's capacity trips the assertion in dmPadded; shorter text
// is padded.
Common::TBitMatrix buildDataMatrixForText(int rows, int columns, std::string_view text) {
  const std::vector<std::uint8_t> data =
      dmPadded(dmAsciiCodewords(text), dmDataCapacity(rows, columns));
  return buildDataMatrixModules(rows, columns, data);
}

}  // namespace tavoli::test
