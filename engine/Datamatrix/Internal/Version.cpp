/*
 * Builds the table of ECC 200 symbol sizes once and answers lookups in it. The constructor derives
 * each entry's codeword total from its block structure, so the table rows don't state it. Both
 * public lookups go through versions(), which owns the vector; what they return points into that
 * vector. Nothing may add to or reorder it after it is built, or pointers already handed out would
 * break.
 */
#include "engine/Datamatrix/Internal/Version.h"

#include <utility>

namespace tavoli::Datamatrix::Internal {
namespace {

// ISO/IEC 16022 Table 7, the ECC 200 symbol attributes: square sizes first, then the six
// rectangles, in the order the version numbers give them.
std::vector<TVersion> buildVersions() {
  using TECB = TVersion::TECB;
  using TECBlocks = TVersion::TECBlocks;
  std::vector<TVersion> versions;
  versions.reserve(30);
  // Arguments run version, symbol rows and columns, region rows and columns, then error-correction
  // codewords per block and TECB(block count, data codewords per block).
  versions.emplace_back(1, 10, 10, 8, 8, TECBlocks(5, TECB(1, 3)));
  versions.emplace_back(2, 12, 12, 10, 10, TECBlocks(7, TECB(1, 5)));
  versions.emplace_back(3, 14, 14, 12, 12, TECBlocks(10, TECB(1, 8)));
  versions.emplace_back(4, 16, 16, 14, 14, TECBlocks(12, TECB(1, 12)));
  versions.emplace_back(5, 18, 18, 16, 16, TECBlocks(14, TECB(1, 18)));
  versions.emplace_back(6, 20, 20, 18, 18, TECBlocks(18, TECB(1, 22)));
  versions.emplace_back(7, 22, 22, 20, 20, TECBlocks(20, TECB(1, 30)));
  versions.emplace_back(8, 24, 24, 22, 22, TECBlocks(24, TECB(1, 36)));
  versions.emplace_back(9, 26, 26, 24, 24, TECBlocks(28, TECB(1, 44)));
  // From here a symbol may hold several data regions, each with its own border: 32 = 2 × (14 + 2)
  // modules a side.
  versions.emplace_back(10, 32, 32, 14, 14, TECBlocks(36, TECB(1, 62)));
  versions.emplace_back(11, 36, 36, 16, 16, TECBlocks(42, TECB(1, 86)));
  versions.emplace_back(12, 40, 40, 18, 18, TECBlocks(48, TECB(1, 114)));
  versions.emplace_back(13, 44, 44, 20, 20, TECBlocks(56, TECB(1, 144)));
  versions.emplace_back(14, 48, 48, 22, 22, TECBlocks(68, TECB(1, 174)));
  versions.emplace_back(15, 52, 52, 24, 24, TECBlocks(42, TECB(2, 102)));
  versions.emplace_back(16, 64, 64, 14, 14, TECBlocks(56, TECB(2, 140)));
  versions.emplace_back(17, 72, 72, 16, 16, TECBlocks(36, TECB(4, 92)));
  versions.emplace_back(18, 80, 80, 18, 18, TECBlocks(48, TECB(4, 114)));
  versions.emplace_back(19, 88, 88, 20, 20, TECBlocks(56, TECB(4, 144)));
  versions.emplace_back(20, 96, 96, 22, 22, TECBlocks(68, TECB(4, 174)));
  versions.emplace_back(21, 104, 104, 24, 24, TECBlocks(56, TECB(6, 136)));
  versions.emplace_back(22, 120, 120, 18, 18, TECBlocks(68, TECB(6, 175)));
  versions.emplace_back(23, 132, 132, 20, 20, TECBlocks(62, TECB(8, 163)));
  // The only size with two block groups: 8 × (62 + 156) + 2 × (62 + 155) = 2178 codewords.
  versions.emplace_back(24, 144, 144, 22, 22, TECBlocks(62, TECB(8, 156), TECB(2, 155)));
  versions.emplace_back(25, 8, 18, 6, 16, TECBlocks(7, TECB(1, 5)));
  versions.emplace_back(26, 8, 32, 6, 14, TECBlocks(11, TECB(1, 10)));
  versions.emplace_back(27, 12, 26, 10, 24, TECBlocks(14, TECB(1, 16)));
  versions.emplace_back(28, 12, 36, 10, 16, TECBlocks(18, TECB(1, 22)));
  versions.emplace_back(29, 16, 36, 14, 16, TECBlocks(24, TECB(1, 32)));
  versions.emplace_back(30, 16, 48, 14, 22, TECBlocks(28, TECB(1, 49)));
  return versions;
}

const std::vector<TVersion>& versions() {
  // Initialisation of a local static is thread-safe, so simultaneous first callers still get one
  // table.
  static const std::vector<TVersion> kVersions = buildVersions();
  return kVersions;
}

}  // namespace

TVersion::TVersion(int versionNumber, int symbolSizeRows, int symbolSizeColumns,
                   int dataRegionSizeRows, int dataRegionSizeColumns, TECBlocks ecBlocks)
    : FdataRegionSizeColumns(dataRegionSizeColumns),
      FdataRegionSizeRows(dataRegionSizeRows),
      FecBlocks(std::move(ecBlocks)),
      FsymbolSizeColumns(symbolSizeColumns),
      FsymbolSizeRows(symbolSizeRows),
      FtotalCodewords(0),
      FversionNumber(versionNumber) {
  // Read from the member, since the parameter has been moved from by now. Version 1 gives 1 × (5 +
  // 3) = 8 codewords.
  const int ecCodewords = FecBlocks.ECCodewords();
  for (const TECB& group : FecBlocks.ECBBlocksValue()) {
    FtotalCodewords += group.count() * (ecCodewords + group.dataCodewords());
  }
}

std::span<const TVersion> TVersion::allVersions() {
  return versions();
}

const TVersion* TVersion::getVersionForDimensions(int numRows, int numColumns) {
  if ((numRows & 1) != 0 || (numColumns & 1) != 0) {
    return nullptr;
  }
  // Rows and columns are not interchangeable: 8 × 18 finds version 25, while 18 × 8 ends in
  // nullptr.
  for (const TVersion& version : versions()) {
    if (version.FsymbolSizeRows == numRows && version.FsymbolSizeColumns == numColumns) {
      return &version;
    }
  }
  return nullptr;
}

}  // namespace tavoli::Datamatrix::Internal
