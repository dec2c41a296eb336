// The 30 ECC 200 Data Matrix symbol sizes with their data regions and error-correction blocks.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tavoli::Datamatrix::Internal {

// One of 30 shared, immutable instances built once on first use; callers hold pointers or
// references and never copy or free them. Safe to read from any thread. Unrelated to the QR
// class of the same name.
class TVersion final {
 public:
  // A group of equal blocks.
  class TECB final {
   public:
    TECB(int count, int dataCodewords) noexcept : Fcount(count), FdataCodewords(dataCodewords) {}

    [[nodiscard]] int count() const noexcept { return Fcount; }

    [[nodiscard]] int dataCodewords() const noexcept { return FdataCodewords; }

   private:
    int Fcount;
    int FdataCodewords;
  };

  // The block structure: one or two groups, and the error-correction codewords of every block.
  class TECBlocks final {
   public:
    TECBlocks(int ecCodewords, TECB ecBlocks)
        : _ecCodewords(ecCodewords), _ecBlocksValue{ecBlocks} {}

    TECBlocks(int ecCodewords, TECB ecBlocks1, TECB ecBlocks2)
        : _ecCodewords(ecCodewords), _ecBlocksValue{ecBlocks1, ecBlocks2} {}

    [[nodiscard]] int ECCodewords() const noexcept { return _ecCodewords; }

    [[nodiscard]] std::span<const TECB> ECBBlocksValue() const noexcept { return _ecBlocksValue; }

   private:
    int _ecCodewords;
    std::vector<TECB> _ecBlocksValue;
  };

  TVersion(int versionNumber, int symbolSizeRows, int symbolSizeColumns, int dataRegionSizeRows,
           int dataRegionSizeColumns, TECBlocks ecBlocks);

  TVersion(const TVersion&) = delete;
  TVersion& operator=(const TVersion&) = delete;
  TVersion(TVersion&&) noexcept = default;
  TVersion& operator=(TVersion&&) = delete;
  ~TVersion() = default;

  // The version of a symbol with numRows × numColumns modules (finder and timing borders
  // included), or nullptr when either number is odd or no version has that size.
  [[nodiscard]] static const TVersion* getVersionForDimensions(int numRows, int numColumns);

  // All 30 versions in version order: the 24 squares from 10 × 10 up, then the 6 rectangles.
  // The one table of ECC 200 sizes; whatever needs to try every size walks this.
  [[nodiscard]] static std::span<const TVersion> allVersions();

  [[nodiscard]] int versionNumber() const noexcept { return FversionNumber; }

  [[nodiscard]] int symbolSizeRows() const noexcept { return FsymbolSizeRows; }

  [[nodiscard]] int symbolSizeColumns() const noexcept { return FsymbolSizeColumns; }

  // Size of one data region without its one-module border.
  [[nodiscard]] int dataRegionSizeRows() const noexcept { return FdataRegionSizeRows; }

  [[nodiscard]] int dataRegionSizeColumns() const noexcept { return FdataRegionSizeColumns; }

  // Data and error-correction codewords of all blocks together.
  [[nodiscard]] int totalCodewords() const noexcept { return FtotalCodewords; }

  [[nodiscard]] const TECBlocks& ecBlocks() const noexcept { return FecBlocks; }

  [[nodiscard]] std::string ToString() const { return std::to_string(FversionNumber); }

 private:
  int FdataRegionSizeColumns;
  int FdataRegionSizeRows;
  TECBlocks FecBlocks;
  int FsymbolSizeColumns;
  int FsymbolSizeRows;
  int FtotalCodewords;
  int FversionNumber;
};

}  // namespace tavoli::Datamatrix::Internal
