// GS1 DataBar Expanded read from single rows, and Expanded Stacked from rows that continue one
// another.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/OneD/DataBar/RowRuns.h"
#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD::DataBar {

// Looks along the row's runs for finders with a character on each side, between a left and a
// right guard, every 21 runs: a row of pairs. A row whose finders are a whole symbol's sequence
// (the first finder A1 after the check character) is read when its checksum holds; other rows
// are kept (until reset() or a row of another width) and joined with rows seen before, at the
// same module size, when their finders continue one another up to a whole sequence. One reader
// serves one scan at a time.
class TDataBarExpandedReader final : public TOneDReader {
 public:
  TDataBarExpandedReader() = default;

  // The element string (gs1 text, symbology identifier ]e0) and two points, or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  void reset() override {
    FSeen.clear();
    FJoined.clear();
  }

  // A checksum modulo 211 over a row that a busy photo may still fool once; a second row that
  // reads the same rules it out.
  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  [[nodiscard]] bool searchesWholeRow() const noexcept override { return true; }

  // The guards, the check character, one finder and two data characters: 12 bars.
  [[nodiscard]] int minimumBars() const noexcept override { return 12; }

 private:
  static constexpr std::size_t kMaxPairs = 11;
  // Chains a search may extend, for each row read: a few rows of each stacked row read either
  // way and at its edges (single pairs fit many symbols' sequences), without letting a busy
  // photo's rows meet a checksum by chance.
  static constexpr int kMaxChains = 64;

  // One row of pairs: its finders, its characters (two per finder, the last finder's right one
  // missing when `lastAlone`) with their module widths, and where it lies.
  struct TFragment {
    std::vector<int> finders;
    std::vector<int> values;
    std::vector<std::array<int, 8>> widths;
    bool lastAlone = false;
    int row = 0;
    int from = 0;
    int to = 0;
    int finderPixels = 0;
  };

  // The row of pairs whose first finder is run `first`, or nullopt.
  [[nodiscard]] std::optional<TFragment> fragmentAt(std::size_t first) const;

  // Reads the character of runs [from, from + 8), forwards or backwards, at the size of the
  // finder of `finderPixels` pixels, into `fragment`. False when it is no character.
  bool readCharacter(std::size_t from, bool backwards, int finderPixels, TFragment& fragment) const;

  // The element string of the fragments in order, when they make one symbol whose checksum
  // holds; nullopt otherwise.
  [[nodiscard]] static std::optional<std::string> symbolText(
      std::span<const TFragment* const> parts);

  // Whether two rows can be of one symbol: modules of one size, within a symbol's height of
  // each other.
  [[nodiscard]] static bool together(const TFragment& a, const TFragment& b) noexcept;

  // Whether two rows are one row of pairs read either way round: a chain uses it once.
  [[nodiscard]] static bool mirrorImages(const TFragment& a, const TFragment& b) noexcept;

  // Rows joined so far in a search for a symbol, and how many more chains the search may try.
  struct TChain {
    std::array<const TFragment*, kMaxPairs> parts{};
    std::size_t count = 0;
    bool usesHere = false;
    int budget = kMaxChains;
    // The rows of the symbol found.
    std::vector<const TFragment*> found;
  };

  // The symbol of the chain's rows, or of them and more rows seen that continue them (depth
  // first), that uses `here`; nullopt when none does within the chain's budget. Leaves the
  // chain's rows as they were.
  [[nodiscard]] std::optional<std::string> extendChain(TChain& chain, const TFragment& here) const;

  // A symbol joined from `here` (of this row) and rows seen before, or nullopt; `parts` gets
  // its rows, valid until the next row is read.
  [[nodiscard]] std::optional<std::string> joinedText(const TFragment& here,
                                                      std::vector<const TFragment*>& parts) const;

  // Whether row `fragment`, which joined into `text`, reads it: the first row that joins a
  // symbol does, and so do later rows that read that same row or a part of it, or a row it was
  // joined with (`parts`) that lies beside it along the line (a single row read in pieces).
  // Rows of the symbol's other rows of pairs do not, so that the scan sees one symbol on
  // consecutive rows rather than one more on every row of it once all are known. Remembers the
  // first join.
  [[nodiscard]] bool readsAgain(const std::string& text, const TFragment& fragment,
                                std::span<const TFragment* const> parts);

  [[nodiscard]] bool isDark(std::size_t run) const noexcept {
    return (run % 2 == 0) == FRow.firstDark;
  }

  TMeasuredRow FRow;
  std::vector<TFragment> FSeen;

  // A symbol joined from rows, and the finders and values of the rows it was joined from.
  struct TJoined {
    std::string text;
    std::vector<std::pair<std::vector<int>, std::vector<int>>> rows;
    // The row that completed it.
    std::vector<int> finders;
    std::vector<int> values;
    int from = 0;
    int to = 0;
    int finderPixels = 0;
  };

  std::vector<TJoined> FJoined;
  std::vector<const TFragment*> FParts;
};

}  // namespace tavoli::OneD::DataBar
