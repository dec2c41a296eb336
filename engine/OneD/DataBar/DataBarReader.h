// GS1 DataBar Omnidirectional (and Truncated) read from single rows, and DataBar Stacked and
// Stacked Omnidirectional from two rows whose halves fit together.
#pragma once

#include <memory>
#include <vector>

#include "engine/OneD/DataBar/PairCombination.h"
#include "engine/OneD/DataBar/RowRuns.h"
#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD::DataBar {

// Looks for finder patterns along the row's runs, reads the two data characters beside each
// (module widths from the finder's size) and combines a left and a right half when their
// checksum agrees with their finders: both on the row, or (stacked symbols) one on this row and
// one on a row read before, near it and over the same stretch of the picture. The halves seen
// are kept until reset() or a row of another width; one reader serves one scan at a time.
class TDataBarReader final : public TOneDReader {
 public:
  TDataBarReader() = default;

  // "01" and the GTIN-14 (gs1 text, symbology identifier ]e0) and two points, or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  void reset() override { FSeen.clear(); }

  // A checksum modulo 79 lets a chance pair of halves through now and then in a busy photo; a
  // second row that reads the same rules it out.
  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  [[nodiscard]] bool searchesWholeRow() const noexcept override { return true; }

  // A half: the guard, two characters and the finder between them, 11 bars.
  [[nodiscard]] int minimumBars() const noexcept override { return 11; }

 private:
  struct TSeenHalf {
    THalf half;
    int row = 0;
    int from = 0;
    int to = 0;
    int finderPixels = 0;
  };

  // The half around the finder at run `finder` (light first for a left half, dark for a right
  // one), or nullopt.
  [[nodiscard]] std::optional<TSeenHalf> halfAt(std::size_t finder, bool left) const;

  // A read of `number` whose ends are x = from and x = to on row `rowNumber`.
  [[nodiscard]] static std::unique_ptr<TReadResult> result(std::uint64_t number, int from, int to,
                                                           int rowNumber,
                                                           const TDecodeHints* hints);

  TMeasuredRow FRow;
  std::vector<TSeenHalf> FSeen;
  std::vector<std::pair<std::size_t, TSeenHalf>> FRowHalves;
};

}  // namespace tavoli::OneD::DataBar
