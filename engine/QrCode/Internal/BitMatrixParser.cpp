/*
 * Turns a square module grid into codeword bytes. The format information gives the data mask and
 * the version gives the function pattern, so readCodewords obtains both before it unmasks the grid
 * and walks the remaining modules. Both go through shiftInBit, which swaps the coordinates while
 * the mirrored flag is set; the codeword walk ignores that flag. A mirrored symbol therefore needs
 * setMirror first, then the format and version reads, then mirror to transpose the grid, and only
 * then readCodewords.
 */
#include "engine/QrCode/Internal/BitMatrixParser.h"

#include "engine/QrCode/Internal/DataMask.h"

namespace tavoli::QrCode::Internal {

std::optional<TBitMatrixParser> TBitMatrixParser::createBitMatrixParser(
    Common::TBitMatrix& bitMatrix) {
  const int dimension = bitMatrix.height();
  // A grid wider or narrower than it is high would be unmasked and transposed outside its
  // bounds; only square grids are symbols.
  if (dimension < 21 || (dimension & 0x03) != 1 || bitMatrix.width() != dimension) {
    return std::nullopt;
  }
  return TBitMatrixParser(bitMatrix);
}

// Appends one module as the new lowest bit, so the first module read ends up highest. Here i is
// the column and j the row.
int TBitMatrixParser::shiftInBit(int i, int j, int versionBits) const noexcept {
  const bool bit = mirrored ? FBitMatrix->getBit(j, i) : FBitMatrix->getBit(i, j);
  return bit ? (versionBits << 1) | 0x1 : versionBits << 1;
}

const TFormatInformation* TBitMatrixParser::readFormatInformation() {
  if (parsedFormatInfo) {
    return &*parsedFormatInfo;
  }
  // ISO/IEC 18004 §7.9.1: the copy around the top-left finder pattern…
  int formatInfoBits1 = 0;
  for (int i = 0; i < 6; ++i) {
    formatInfoBits1 = shiftInBit(i, 8, formatInfoBits1);
  }
  // Index 6 is skipped in both directions because the timing patterns run through row 6 and column
  // 6.
  formatInfoBits1 = shiftInBit(7, 8, formatInfoBits1);
  formatInfoBits1 = shiftInBit(8, 8, formatInfoBits1);
  formatInfoBits1 = shiftInBit(8, 7, formatInfoBits1);
  for (int j = 5; j >= 0; --j) {
    formatInfoBits1 = shiftInBit(8, j, formatInfoBits1);
  }
  // …and the one split between the top-right and bottom-left finder patterns.
  const int dimension = FBitMatrix->height();
  int formatInfoBits2 = 0;
  // The lower part stops at seven modules, since the module at row dimension - 8 is always dark
  // and carries no format bit. Together with the eight modules of row 8 that makes 15 bits.
  const int jMin = dimension - 7;
  for (int j = dimension - 1; j >= jMin; --j) {
    formatInfoBits2 = shiftInBit(8, j, formatInfoBits2);
  }
  for (int i = dimension - 8; i < dimension; ++i) {
    formatInfoBits2 = shiftInBit(i, 8, formatInfoBits2);
  }
  parsedFormatInfo = TFormatInformation::decodeFormatInformation(formatInfoBits1, formatInfoBits2);
  // A failed decode leaves the cache empty, so the next call reads the modules again.
  return parsedFormatInfo ? &*parsedFormatInfo : nullptr;
}

const TVersion* TBitMatrixParser::readVersion() {
  if (parsedVersion != nullptr) {
    return parsedVersion;
  }
  const int dimension = FBitMatrix->height();
  // Arithmetic shift; the parser exists only for dimensions of 21 and up.
  const int provisionalVersion = (dimension - 17) >> 2;
  // Versions up to 6 carry no version information, so the side alone decides: 21 gives (21 - 17) /
  // 4 = 1, while 45 gives 7 and goes on to the blocks below.
  if (provisionalVersion <= 6) {
    return &TVersion::getVersionForNumber(provisionalVersion);
  }
  // ISO/IEC 18004 §7.10: the block above the bottom-left finder pattern…
  int versionBits = 0;
  const int ijMin = dimension - 11;
  for (int j = 5; j >= 0; --j) {
    for (int i = dimension - 9; i >= ijMin; --i) {
      versionBits = shiftInBit(i, j, versionBits);
    }
  }
  const TVersion* theParsedVersion = TVersion::decodeVersionInformation(versionBits);
  // A misread block can decode to another version, whose function pattern would not fit this grid,
  // so the side must agree as well.
  if (theParsedVersion != nullptr && theParsedVersion->DimensionForVersion() == dimension) {
    parsedVersion = theParsedVersion;
    return theParsedVersion;
  }
  // …or its transposed twin left of the top-right one.
  versionBits = 0;
  for (int i = 5; i >= 0; --i) {
    for (int j = dimension - 9; j >= ijMin; --j) {
      versionBits = shiftInBit(i, j, versionBits);
    }
  }
  theParsedVersion = TVersion::decodeVersionInformation(versionBits);
  if (theParsedVersion != nullptr && theParsedVersion->DimensionForVersion() == dimension) {
    parsedVersion = theParsedVersion;
    return theParsedVersion;
  }
  return nullptr;
}

std::optional<std::vector<std::uint8_t>> TBitMatrixParser::readCodewords() {
  const TFormatInformation* formatInfo = readFormatInformation();
  if (formatInfo == nullptr) {
    return std::nullopt;
  }
  const TVersion* version = readVersion();
  if (version == nullptr) {
    return std::nullopt;
  }
  const int dimension = FBitMatrix->height();
  // This flips function modules too, so the format and version must have been read by now.
  // Flipping is its own inverse: a second call without remask in between would put the mask back
  // on.
  TDataMask::forReference(formatInfo->DataMask()).unmaskBitMatrix(*FBitMatrix, dimension);
  const Common::TBitMatrix functionPattern = version->buildFunctionPattern();

  const int totalCodewords = version->TotalCodewords();
  std::vector<std::uint8_t> result(static_cast<std::size_t>(totalCodewords));
  int resultOffset = 0;
  std::uint32_t currentByte = 0;
  int bitsRead = 0;
  bool readingUp = true;
  // ISO/IEC 18004 §7.7.3: two-module columns from the right, alternately upwards and
  // downwards, stepping over the vertical timing pattern in column 6.
  for (int j = dimension - 1; j > 0; j -= 2) {
    // With side 21 the right-hand columns of the pairs are 20, 18, and so on to 8, then 5, 3 and
    // 1.
    if (j == 6) {
      --j;
    }
    for (int count = 0; count < dimension; ++count) {
      const int i = readingUp ? dimension - 1 - count : count;
      for (int col = 0; col < 2; ++col) {
        if (functionPattern.getBit(j - col, i)) {
          continue;
        }
        ++bitsRead;
        currentByte = (currentByte << 1) | (FBitMatrix->getBit(j - col, i) ? 1u : 0u);
        if (bitsRead == 8) {
          // Surplus bytes are counted but not stored, which keeps the write in bounds and lets the
          // final comparison notice them. Fewer than eight leftover bits are dropped.
          if (resultOffset < totalCodewords) {
            result[static_cast<std::size_t>(resultOffset)] = static_cast<std::uint8_t>(currentByte);
          }
          ++resultOffset;
          bitsRead = 0;
          currentByte = 0;
        }
      }
    }
    readingUp = !readingUp;
  }
  if (resultOffset != totalCodewords) {
    return std::nullopt;
  }
  return result;
}

void TBitMatrixParser::remask() noexcept {
  if (!parsedFormatInfo) {
    return;
  }
  // Needs the cached format, so it has to run before setMirror clears it.
  TDataMask::forReference(parsedFormatInfo->DataMask())
      .unmaskBitMatrix(*FBitMatrix, FBitMatrix->height());
}

void TBitMatrixParser::setMirror(bool mirror) noexcept {
  parsedVersion = nullptr;
  parsedFormatInfo.reset();
  mirrored = mirror;
}

void TBitMatrixParser::mirror() noexcept {
  Common::TBitMatrix& bits = *FBitMatrix;
  for (int x = 0; x < bits.width(); ++x) {
    // Visiting only y > x handles each pair once; a full pass would swap every pair back. Where
    // the two modules differ, flipping both exchanges them.
    for (int y = x + 1; y < bits.height(); ++y) {
      if (bits.getBit(x, y) != bits.getBit(y, x)) {
        bits.flip(y, x);
        bits.flip(x, y);
      }
    }
  }
}

}  // namespace tavoli::QrCode::Internal
