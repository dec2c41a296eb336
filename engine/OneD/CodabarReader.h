// Codabar read from a single row: start and stop characters A-D around the sixteen data
// characters, each character seven runs of two widths.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD {

// Tries every bar that follows a quiet zone as a start character and reads on, character by
// character, to the first stop character, which must be followed by a quiet zone too. Each
// character's bars and spaces are split into narrow and wide on their own, so print gain and a
// wide/narrow ratio anywhere from about 1.8 to 3.5 (uneven within the symbol too) read alike.
// The run buffers and text builder are members, reused row to row; one reader serves one
// thread at a time.
class TCodabarReader final : public TOneDReader {
 public:
  // Data characters between start and stop (a check character counts) needed for a read:
  // shorter runs of two widths turn up in text and textures.
  static constexpr int kMinDataCharacters = 3;

  // Start, the fewest data characters and stop, four bars each.
  [[nodiscard]] int minimumBars() const noexcept override { return 4 * (kMinDataCharacters + 2); }

  // `returnStartEnd`: the start and stop characters stay in the text. `usingCheckDigit`: the
  // last data character is a modulo-16 check over the whole symbol, verified and left out.
  TCodabarReader(bool returnStartEnd, bool usingCheckDigit) noexcept
      : FReturnStartEnd(returnStartEnd), FUsingCheckDigit(usingCheckDigit) {}

  // Text and two points (the centres of the start and stop characters, also reported through
  // NEED_RESULT_POINT_CALLBACK), or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  // Without a check character a short symbol reads wrongly from a grazing row or a smudge.
  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  // The character of seven runs (bar, space, ..., bar), or '\0' when their widths do not split
  // into one of the twenty characters' narrow/wide patterns.
  // REQUIRES: runs.size() == 7, every run > 0.
  [[nodiscard]] static char characterOf(std::span<const int> runs) noexcept;

  // True iff the values of all characters of `text` (start, data, check and stop: digits 0-9,
  // "-$:/.+" 10-15, "ABCD" 16-19) add up to a multiple of 16.
  [[nodiscard]] static bool verifyCheckCharacter(std::string_view text) noexcept;

 private:
  // Reads the symbol whose start character is run `first` of FRuns into FText; the index of the
  // stop character's first run, or -1.
  [[nodiscard]] int readSymbol(std::size_t first);

  bool FReturnStartEnd;
  bool FUsingCheckDigit;
  // Pixel where each run of the row begins, the first one dark, and one past the last run's end.
  std::vector<int> FEdges;
  std::vector<int> FRuns;
  std::string FText;
};

}  // namespace tavoli::OneD
