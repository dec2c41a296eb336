/*
 * Turns data into a finished QR module grid. Text becomes a bit stream, which is padded to the
 * symbol's data capacity, split into blocks, given check codewords and interleaved. The resulting
 * stream is laid in a zigzag over the modules that the version's function pattern leaves free,
 * masked on the way, and the fixed patterns and the format and version bits are drawn last. Sizes,
 * block layout and alignment centres come from the engine's TVersion, while the patterns and BCH
 * codes are made here.
 */
#include "tests/support/QrSymbols.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/Common/ReedSolomon/GenericGF.h"
#include "engine/QrCode/Internal/Version.h"
#include "tests/support/ReedSolomonEncoder.h"

namespace tavoli::test {
namespace {

using QrCode::Internal::TErrorCorrectionLevel;
using QrCode::Internal::TVersion;

// Appends the remainder of a binary polynomial division, clearing the data bits from the top down
// by XOR with the shifted generator. For data 1 with generator 0x537 of degree 10, 0x400 ^ 0x537
// leaves 0x137, so the code word is 0x537.
int bchCodeWord(int data, int dataBits, int generator, int generatorDegree) {
  int remainder = data << generatorDegree;
  for (int bit = dataBits + generatorDegree - 1; bit >= generatorDegree; --bit) {
    if ((remainder >> bit) & 1) {
      remainder ^= generator << (bit - generatorDegree);
    }
  }
  return (data << generatorDegree) | remainder;
}

// Here i is the row and j the column, and true means the data bit is flipped. Mask 7 falls to the
// default. Mask 5 needs both remainders to be zero, so it holds just where i * j is divisible by
// 6.
bool maskCondition(int mask, int i, int j) {
  switch (mask) {
    case 0:
      return (i + j) % 2 == 0;
    case 1:
      return i % 2 == 0;
    case 2:
      return j % 3 == 0;
    case 3:
      return (i + j) % 3 == 0;
    case 4:
      return (i / 2 + j / 3) % 2 == 0;
    case 5:
      return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
      return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
      return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
}

// Writes the light ring between border and core as well, so the whole 7 by 7 square is set
// whatever was there before.
void drawFinder(Common::TBitMatrix& m, int left, int top) {
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 7; ++x) {
      const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
      const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      m.setBit(left + x, top + y, ring || core);
    }
  }
}

void drawAlignment(Common::TBitMatrix& m, int cx, int cy) {
  for (int y = -2; y <= 2; ++y) {
    for (int x = -2; x <= 2; ++x) {
      const bool ring = x == -2 || x == 2 || y == -2 || y == 2;
      m.setBit(cx + x, cy + y, ring || (x == 0 && y == 0));
    }
  }
}

}  // namespace

TQrBitStream& TQrBitStream::append(std::uint32_t value, int count) {
  assert(count >= 0 && count <= 32);
  for (int bit = count - 1; bit >= 0; --bit) {
    Fbits.push_back(((value >> bit) & 1u) != 0);
  }
  return *this;
}

TQrBitStream& TQrBitStream::appendBytes(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    append(byte, 8);
  }
  return *this;
}

// Rounds the size up, so 12 bits give two bytes and the low four bits of the second stay zero.
std::vector<std::uint8_t> TQrBitStream::toBytes() const {
  std::vector<std::uint8_t> bytes((Fbits.size() + 7) / 8);
  for (std::size_t i = 0; i < Fbits.size(); ++i) {
    if (Fbits[i]) {
      bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] | (0x80u >> (i % 8)));
    }
  }
  return bytes;
}

// Pads a copy, so the stream itself can still grow. For 20 bits and 19 codewords, the terminator
// makes 24 bits, or 3 bytes, and 16 pad bytes follow starting with 0xEC. With only 2 bits of room
// left the terminator shrinks to 2.
std::vector<std::uint8_t> TQrBitStream::toCodewords(int dataCodewords) const {
  const auto capacity = static_cast<std::size_t>(dataCodewords) * 8;
  assert(Fbits.size() <= capacity);
  TQrBitStream padded = *this;
  const std::size_t terminator = std::min<std::size_t>(4, capacity - Fbits.size());
  padded.append(0, static_cast<int>(terminator));
  while (padded.Fbits.size() % 8 != 0) {
    padded.Fbits.push_back(false);
  }
  std::vector<std::uint8_t> bytes = padded.toBytes();
  for (bool even = true; bytes.size() < static_cast<std::size_t>(dataCodewords); even = !even) {
    bytes.push_back(even ? 0xEC : 0x11);
  }
  return bytes;
}

int qrDataCodewords(int version, const TErrorCorrectionLevel& level) {
  const TVersion& v = TVersion::getVersionForNumber(version);
  return v.TotalCodewords() - v.getECBlocksForLevel(level).TotalECCodewords();
}

Common::TBitMatrix buildQrModules(int version, const TErrorCorrectionLevel& level, int mask,
                                  std::span<const std::uint8_t> dataCodewords,
                                  std::span<const int> corruptPositions) {
  const TVersion& v = TVersion::getVersionForNumber(version);
  const TVersion::TECBlocks& ecBlocks = v.getECBlocksForLevel(level);
  assert(static_cast<int>(dataCodewords.size()) == qrDataCodewords(version, level));

  // Split into blocks and add each block's check codewords.
  const TReedSolomonEncoder encoder(Common::ReedSolomon::TGenericGF::Gf256Base0());
  const int ecCount = ecBlocks.ecCodewordsPerBlock();
  std::vector<std::vector<std::uint8_t>> data;
  std::vector<std::vector<std::uint8_t>> checks;
  std::size_t offset = 0;
  for (const TVersion::TECB& group : ecBlocks.getECBlocks()) {
    for (int b = 0; b < group.count; ++b) {
      std::vector<std::uint8_t> block(
          dataCodewords.begin() + static_cast<std::ptrdiff_t>(offset),
          dataCodewords.begin() + static_cast<std::ptrdiff_t>(offset) + group.dataCodewords);
      offset += static_cast<std::size_t>(group.dataCodewords);
      // The encoder returns data and check codewords together, so the checks are what follows the
      // first group.dataCodewords bytes.
      const std::vector<std::uint8_t> full = encoder.encodeBytes(block, ecCount);
      checks.emplace_back(full.begin() + group.dataCodewords, full.end());
      data.push_back(std::move(block));
    }
  }
  // ISO/IEC 18004 §7.6: data codewords by index across the blocks, then the check codewords.
  std::vector<std::uint8_t> stream;
  std::size_t longest = 0;
  for (const auto& block : data) {
    longest = std::max(longest, block.size());
  }
  // Blocks may differ in length, and a shorter one is passed over once it runs out: with blocks of
  // 15 and 16 codewords, index 15 comes from the longer ones alone.
  for (std::size_t i = 0; i < longest; ++i) {
    for (const auto& block : data) {
      if (i < block.size()) {
        stream.push_back(block[i]);
      }
    }
  }
  for (int i = 0; i < ecCount; ++i) {
    for (const auto& block : checks) {
      stream.push_back(block[static_cast<std::size_t>(i)]);
    }
  }

  // Damage is done after the check codewords are computed, so they no longer match. Positions
  // count from 0 over data and check codewords and must lie inside the stream; one listed twice is
  // inverted back to its original value.
  for (const int position : corruptPositions) {
    stream[static_cast<std::size_t>(position)] ^= 0xFF;
  }

  const int d = v.DimensionForVersion();
  Common::TBitMatrix modules(d);
  const Common::TBitMatrix function = v.buildFunctionPattern();
  // Data in two-module columns from the right, masked.
  std::size_t bitIndex = 0;
  const std::size_t totalBits = stream.size() * 8;
  bool up = true;
  for (int j = d - 1; j > 0; j -= 2) {
    // Column 6 holds the vertical timing pattern, so the pairs shift left by one from here on: 8
    // and 7, then 5 and 4, down to 1 and 0.
    if (j == 6) {
      --j;
    }
    for (int count = 0; count < d; ++count) {
      const int i = up ? d - 1 - count : count;
      for (int col = 0; col < 2; ++col) {
        const int x = j - col;
        if (function.getBit(x, i)) {
          continue;
        }
        // Free modules beyond the last codeword carry a zero bit, which is still masked below.
        bool bit = false;
        if (bitIndex < totalBits) {
          bit = ((stream[bitIndex / 8] >> (7 - bitIndex % 8)) & 1) != 0;
        }
        ++bitIndex;
        // The inequality acts as XOR, flipping the bit where the mask condition holds.
        modules.setBit(x, i, bit != maskCondition(mask, i, x));
      }
    }
    up = !up;
  }

  // Function patterns.
  drawFinder(modules, 0, 0);
  drawFinder(modules, d - 7, 0);
  drawFinder(modules, 0, d - 7);
  for (int k = 8; k < d - 8; ++k) {
    modules.setBit(k, 6, k % 2 == 0);
    modules.setBit(6, k, k % 2 == 0);
  }
  const auto centers = v.alignmentPatternCenters();
  // Centres are paired with each other, except for the three pairs that would land on a finder.
  // Three centres thus give 9 - 3 = 6 patterns, and an empty list draws nothing.
  for (std::size_t a = 0; a < centers.size(); ++a) {
    for (std::size_t b = 0; b < centers.size(); ++b) {
      const bool finder = (a == 0 && b == 0) || (a == 0 && b == centers.size() - 1) ||
                          (a == centers.size() - 1 && b == 0);
      if (!finder) {
        drawAlignment(modules, centers[a], centers[b]);
      }
    }
  }
  modules.setBit(8, d - 8, true);  // the dark module

  // Format information, most significant bit first along each copy's reading path.
  const int format = bchCodeWord((level.Bits() << 3) | mask, 5, 0x537, 10) ^ 0x5412;
  int bit = 14;
  const auto put = [&](int x, int y) {
    modules.setBit(x, y, ((format >> bit) & 1) != 0);
    --bit;
  };
  // The first copy runs along row 8 and up column 8 around the top left finder, stepping over the
  // timing modules at index 6.
  for (int x = 0; x < 6; ++x) {
    put(x, 8);
  }
  put(7, 8);
  put(8, 8);
  put(8, 7);
  for (int y = 5; y >= 0; --y) {
    put(8, y);
  }
  // The counter stands at -1 after 15 modules and must restart for the second copy. That copy puts
  // 7 bits in column 8 and 8 bits in row 8, leaving the dark module at (8, d - 8) untouched.
  bit = 14;
  for (int y = d - 1; y >= d - 7; --y) {
    put(8, y);
  }
  for (int x = d - 8; x < d; ++x) {
    put(x, 8);
  }
  if (version >= 7) {
    // Six version bits become 18; version 7 gives 0x7C94. Both copies are written at once, the
    // second with x and y swapped, beside the top right and bottom left finders.
    const int info = bchCodeWord(version, 6, 0x1F25, 12);
    int vbit = 17;
    for (int j = 5; j >= 0; --j) {
      for (int i = d - 9; i >= d - 11; --i) {
        const bool value = ((info >> vbit) & 1) != 0;
        modules.setBit(i, j, value);
        modules.setBit(j, i, value);
        --vbit;
      }
    }
  }
  return modules;
}

Common::TBitMatrix buildQrModulesForBytes(int version, const TErrorCorrectionLevel& level, int mask,
                                          std::string_view bytes) {
  TQrBitStream stream;
  // The header is the mode 0100 followed by the byte count, whose field widens from 8 to 16 bits
  // at version 10. Header and text together must fit the data codewords of the version and level.
  stream.append(0x4, 4).append(static_cast<std::uint32_t>(bytes.size()), version <= 9 ? 8 : 16);
  for (const char c : bytes) {
    stream.append(static_cast<std::uint8_t>(c), 8);
  }
  return buildQrModules(version, level, mask, stream.toCodewords(qrDataCodewords(version, level)));
}

Common::TBitMatrix transposed(const Common::TBitMatrix& modules) {
  // Width and height change places, so a grid that is not square works too.
  Common::TBitMatrix result(modules.height(), modules.width());
  for (int y = 0; y < modules.height(); ++y) {
    for (int x = 0; x < modules.width(); ++x) {
      if (modules.getBit(x, y)) {
        result.setBit(y, x, true);
      }
    }
  }
  return result;
}

std::vector<std::uint8_t> toGray(const Common::TBitMatrix& picture, bool inverted) {
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(picture.width()) *
                                 static_cast<std::size_t>(picture.height()));
  std::size_t index = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      // A dark module gives 0 and a light one 255 unless inverted is set, which swaps the two
      // through the comparison.
      gray[index++] = picture.getBit(x, y) != inverted ? 0 : 255;
    }
  }
  return gray;
}

}  // namespace tavoli::test
