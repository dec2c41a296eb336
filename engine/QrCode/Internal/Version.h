// The 40 QR versions: sizes, alignment-pattern centres, error-correction block structure, and
// the decoding of the 18-bit version information.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"

namespace tavoli::QrCode::Internal {

// One of 40 shared, immutable instances built once on first use; callers hold references and
// never copy or free them. Safe to read from any thread.
class TVersion final {
 public:
  // A group of equal blocks.
  struct TECB {
    int count;
    int dataCodewords;
  };

  // The block structure of one level: one or two groups, the one with fewer data codewords
  // first, and the error-correction codewords of every block.
  class TECBlocks final {
   public:
    TECBlocks(int ecCodewordsPerBlock, std::vector<TECB> ecBlocks)
        : FecCodewordsPerBlock(ecCodewordsPerBlock), FecBlocks(std::move(ecBlocks)) {}

    [[nodiscard]] int ecCodewordsPerBlock() const noexcept { return FecCodewordsPerBlock; }

    [[nodiscard]] std::span<const TECB> getECBlocks() const noexcept { return FecBlocks; }

    [[nodiscard]] int NumBlocks() const noexcept;

    [[nodiscard]] int TotalECCodewords() const noexcept {
      return NumBlocks() * FecCodewordsPerBlock;
    }

   private:
    int FecCodewordsPerBlock;
    std::vector<TECB> FecBlocks;
  };

  TVersion(const TVersion&) = delete;
  TVersion& operator=(const TVersion&) = delete;
  TVersion(TVersion&&) noexcept = default;
  TVersion& operator=(TVersion&&) = delete;
  ~TVersion() = default;

  // Throws EArgumentException "version number needs to be between 1 and 40" outside 1–40.
  [[nodiscard]] static const TVersion& getVersionForNumber(int versionNumber);

  // The version with `dimension` modules a side, or nullptr when none has it.
  [[nodiscard]] static const TVersion* getProvisionalVersionForDimension(int dimension) noexcept;

  // The version whose code word lies nearest to the 18 bits read (at most 3 bits apart), or
  // nullptr.
  [[nodiscard]] static const TVersion* decodeVersionInformation(int versionBits) noexcept;

  [[nodiscard]] int versionNumber() const noexcept { return FversionNumber; }

  // Row/column coordinates of the alignment-pattern centres, ascending; empty for version 1.
  [[nodiscard]] std::span<const int> alignmentPatternCenters() const noexcept {
    return FalignmentPatternCenters;
  }

  [[nodiscard]] int TotalCodewords() const noexcept { return FTotalCodewords; }

  [[nodiscard]] int DimensionForVersion() const noexcept { return 17 + 4 * FversionNumber; }

  [[nodiscard]] const TECBlocks& getECBlocksForLevel(const TErrorCorrectionLevel& ecLevel) const;

  // A new matrix of the symbol's size marking every module that carries no data.
  [[nodiscard]] Common::TBitMatrix buildFunctionPattern() const;

  [[nodiscard]] std::string ToString() const { return std::to_string(FversionNumber); }

 private:
  TVersion(int versionNumber, std::vector<int> alignmentPatternCenters,
           std::vector<TECBlocks> ecBlocks);

  friend struct TVersionTable;

  std::vector<int> FalignmentPatternCenters;
  std::vector<TECBlocks> FecBlocks;
  int FTotalCodewords;
  int FversionNumber;
};

}  // namespace tavoli::QrCode::Internal
