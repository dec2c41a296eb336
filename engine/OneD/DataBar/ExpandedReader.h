// GS1 DataBar Expanded read from single rows.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD::DataBar {

// Looks along the row's runs for the first finder (A1) after the check character and the left
// guard, follows the finders every 21 runs, reads the characters beside them and checks them
// against the check character and the finder sequence. One reader serves one scan at a time.
class TDataBarExpandedReader final : public TOneDReader {
 public:
  TDataBarExpandedReader() = default;

  // The element string (gs1 text, symbology identifier ]e0) and two points, or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  // A checksum modulo 211 over a row that a busy photo may still fool once; a second row that
  // reads the same rules it out.
  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  // The guards, the check character, one finder and two data characters: 12 bars.
  [[nodiscard]] int minimumBars() const noexcept override { return 12; }

 private:
  // The symbol's element string when the first finder is run `first`, with the run after the
  // right guard's bar in `end`; empty when it does not read.
  [[nodiscard]] std::string symbolAt(std::size_t first, std::size_t& end);

  // Reads the character of runs [from, from + 8), forwards or backwards, at the size of the
  // finder of `finderPixels` pixels: its value to FValues and its module widths to FWidths.
  // False when it is no character.
  [[nodiscard]] bool readCharacter(std::size_t from, bool backwards, int finderPixels);

  [[nodiscard]] bool isDark(std::size_t run) const noexcept { return (run % 2 == 0) == FFirstDark; }

  std::vector<int> FEdges;
  std::vector<int> FRuns;
  bool FFirstDark = false;
  std::vector<int> FFinders;
  std::vector<int> FValues;
  std::vector<std::array<int, 8>> FWidths;
};

}  // namespace tavoli::OneD::DataBar
