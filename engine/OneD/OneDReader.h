// The row-scanning base of every linear-barcode reader and the run measurements they share.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/Common/BitArray.h"
#include "engine/DecodeHints.h"
#include "engine/ReadResult.h"
#include "engine/Reader.h"

namespace tavoli {
class TBinaryBitmap;
}  // namespace tavoli

namespace tavoli::OneD {

// Run widths are compared in fixed point: 1.0 is 256 (8 fraction bits). Every variance limit of
// the linear readers is an integer in these units.
inline constexpr int kIntegerMathShift = 8;
inline constexpr int kPatternMatchResultScaleFactor = 1 << kIntegerMathShift;

// Measured runs held against many patterns in turn (a character's every possible pattern): their
// total is summed once, and the unit width once per pattern length. variance() gives what
// TOneDReader::patternVariance gives for the same runs and pattern.
class TRunsMatch {
 public:
  // `counters` must outlive the match.
  TRunsMatch(std::span<const int> counters, int maxIndividualVariance) noexcept;

  // The runs' average mismatch against the first counters.size() entries of `pattern`, or
  // 2147483647 (see TOneDReader::patternVariance). REQUIRES: pattern.size() >= counters.size().
  [[nodiscard]] int variance(std::span<const int> pattern,
                             int enough = std::numeric_limits<int>::max()) noexcept;

 private:
  std::span<const int> FCounters;
  std::int64_t FTotal = 0;
  int FMaxIndividualVariance;
  // The unit width and run limit of the last pattern length asked for.
  std::int64_t FPatternLength = -1;
  std::int64_t FUnitBarWidth = 0;
  std::int64_t FRunLimit = 0;
};

// Pixels between the rows a scan reads: a symbol of five rows or more is crossed at least once.
inline constexpr int kRowStep = 5;

// A linear reader: scans single black/white rows from the middle of the picture outwards, hands
// each row (as read and mirrored) to decodeRow, and with TRY_HARDER repeats the scan on the
// picture turned by 90 degrees. Descendants keep their working buffers as members, so one reader
// serves one thread at a time and separate readers share nothing mutable.
class TOneDReader : public IReader {
 public:
  using IReader::decode;

  // The first symbol found on any row (on two rows where needsSecondRow()), or nullptr. Never
  // changes `hints`.
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) override;
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image,
                                                    const TDecodeHints* hints) override;

  void reset() override {}

  // Whether a scan with these hints also reads the picture turned by 90 degrees: TRY_HARDER
  // without TRY_HARDER_WITHOUT_ROTATION, on a picture that can turn. `hints` may be nullptr.
  [[nodiscard]] static bool turnsPicture(const TDecodeHints* hints, const TBinaryBitmap& image);

  // The hints for a row's mirrored attempt: a copy without the result point callback when
  // `hints` holds one (that attempt's points lie in the mirrored row), otherwise nullopt (use
  // `hints` as they are). Made once per scan, not per row.
  [[nodiscard]] static std::optional<TDecodeHints> hintsWithoutCallback(const TDecodeHints* hints);

  // Moves the symbol's own two ends (the first two points) of a read of the mirrored row back
  // into the row `width` pixels wide as it is; an add-on's points stay as found.
  static void mirrorEndsBack(TReadResult& result, int width);

  // Moves the points of a read of the picture turned counter-clockwise (`turnedHeight` rows,
  // the input's width) back into the input and adds 270 degrees to its ORIENTATION.
  static void turnBack(TReadResult& result, int turnedHeight);

  // A point (x, y) of the picture turned counter-clockwise (`turnedHeight` rows) in the input.
  [[nodiscard]] static std::array<float, 2> pointFromTurned(float x, float y,
                                                            int turnedHeight) noexcept {
    return {static_cast<float>(turnedHeight) - y - 1.0f, x};
  }

  // Whether a read must be seen on two different rows before the scan returns it. Symbologies
  // with a short or missing check (Code 39, ITF, EAN-8, UPC-E) say yes: one row that grazes the end
  // of a tilted label, or crosses another symbology's bars, can spell a valid-looking number.
  [[nodiscard]] virtual bool needsSecondRow() const noexcept { return false; }

  // Whether the reader looks for a symbol's end from the row's far end (ITF's stop pattern is
  // found on the reversed row): with a second symbol further along the row it spans both, and
  // reads only when the row stops after the first.
  [[nodiscard]] virtual bool endsAtRowEnd() const noexcept { return false; }

  // Whether decodeRow looks for a symbol at every run of the row, not only from the first start
  // pattern on: the row read again past a quiet zone shows it nothing new.
  [[nodiscard]] virtual bool searchesWholeRow() const noexcept { return false; }

  // The fewest bars a symbol this reader accepts can have (the default suits ITF of two digits,
  // the shortest any option allows). A row that changes colour fewer than twice that often, less
  // the two changes a symbol cut by the row's ends loses, holds none.
  [[nodiscard]] virtual int minimumBars() const noexcept { return 9; }

  // Whether a few more rows may show more of this read (an EAN or UPC symbol without an
  // add-on); the scan then keeps it while it tries them, and returns the same text with more
  // if one shows it.
  [[nodiscard]] virtual bool mayShowMore(const TReadResult& /*result*/) const { return false; }

  // The "more" a read shows (its add-on's digits), for comparing two rows' reads.
  [[nodiscard]] virtual std::string describeMore(const TReadResult& /*result*/) const { return {}; }

  // Decodes one row (already mirrored on the second attempt). The result, when there is one,
  // holds at least two points: the symbol's left end, then its right end, both at y =
  // rowNumber. `row` may be changed while the call runs but holds the same bits when it returns.
  // `hints` may be nullptr.
  [[nodiscard]] virtual std::unique_ptr<TReadResult> decodeRow(int rowNumber,
                                                               Common::TBitArray& row,
                                                               const TDecodeHints* hints) = 0;

  // Measures counters.size() runs of alternating colour starting at `start`. Returns true when
  // every run was completed, or when the last one reached the end of the row; otherwise false,
  // with the counters holding the partial measurement. REQUIRES: start >= 0.
  [[nodiscard]] static bool recordPattern(const Common::TBitArray& row, int start,
                                          std::span<int> counters);

  // The average mismatch between the runs and the first counters.size() entries of `pattern`,
  // in 1/256 module units; 2147483647 when the runs are too short for the pattern or any run
  // misses its width by more than `maxIndividualVariance` (1/256 modules).
  // Gives up with 2147483647 too once the average is sure to reach `enough`: a caller keeping the
  // best of many patterns passes the best so far, and most patterns are dropped after a run or
  // two. REQUIRES: pattern.size() >= counters.size().
  [[nodiscard]] static int patternVariance(std::span<const int> counters,
                                           std::span<const int> pattern, int maxIndividualVariance,
                                           int enough = std::numeric_limits<int>::max());

  // The character of `pattern`: alphabet[i] for the pattern encodings[i], '\0' when no character
  // has it. REQUIRES: alphabet.size() >= encodings.size().
  [[nodiscard]] static char characterOfPattern(int pattern, std::span<const int> encodings,
                                               std::string_view alphabet) noexcept;

  // Slides a window of counters.size() runs along the row, starting at the first pixel at or
  // after `rowOffset` of the window's first colour (light when `whiteFirst`), two runs (one bar
  // and one space) at a time, and returns [start, end) of the first window that
  // `accept(counters, start, end)` takes; nullopt when none does. Every start, middle and end
  // pattern of the linear readers is found this way. The counters hold the last window.
  // REQUIRES: counters.size() >= 2, rowOffset >= 0.
  template <typename Accept>
  [[nodiscard]] static std::optional<std::array<int, 2>> findRunWindow(const Common::TBitArray& row,
                                                                       int rowOffset,
                                                                       bool whiteFirst,
                                                                       std::span<int> counters,
                                                                       Accept accept);

  // Where a read through a stop character ended: the stop character's first pixel and width,
  // and the first dark pixel after it (the row's width when there is none).
  struct TStopCharacter {
    int start;
    int width;
    int nextBar;
  };

  // Reads characters from the first dark pixel at or after `from` through the first `stopChar`,
  // appending each one but the stop to `text`. A character is counters.size() runs that
  // `classify` turns into a pattern (negative for none) and `toChar` into a character ('\0' for
  // none). nullopt when a character cannot be read.
  template <typename Classify, typename ToChar>
  [[nodiscard]] static std::optional<TStopCharacter> readThroughStop(const Common::TBitArray& row,
                                                                     std::span<int> counters,
                                                                     int from, Classify classify,
                                                                     ToChar toChar, char stopChar,
                                                                     std::string& text);

  // A symbol framed by '*' characters, as Code 39 and Code 93 are: the start character's
  // [start, end) and the stop character.
  struct TAsteriskFramedRead {
    std::array<int, 2> start;
    TStopCharacter stop;

    // The points of the two ends, as rowResult takes them.
    [[nodiscard]] float left() const noexcept { return centreOf(start[0], start[1]); }

    [[nodiscard]] float right() const noexcept {
      return centreOf(stop.start, stop.start + stop.width);
    }
  };

  // Clears `text`, finds the first window of runs that `classify` turns into `asteriskPattern`
  // and reads the characters after it through the next '*' (see readThroughStop). nullopt when
  // there is no start character or a character cannot be read.
  template <typename Classify, typename ToChar>
  [[nodiscard]] static std::optional<TAsteriskFramedRead> readAsteriskFramed(
      const Common::TBitArray& row, std::span<int> counters, Classify classify, ToChar toChar,
      int asteriskPattern, std::string& text);

 protected:
  TOneDReader() = default;

  // The read of a symbol whose ends lie at x = `left` and x = `right` of row `rowNumber`: those
  // two points (in that order) go into the result and, in the same order, to the result point
  // callback of `hints` (which may be nullptr).
  [[nodiscard]] static std::unique_ptr<TReadResult> rowResult(std::string text,
                                                              std::vector<std::uint8_t> rawBytes,
                                                              TBarcodeFormat format, float left,
                                                              float right, int rowNumber,
                                                              const TDecodeHints* hints);

  // The centre of the pixels [from, to), where a pattern's point lies.
  [[nodiscard]] static constexpr float centreOf(int from, int to) noexcept {
    return 0.5f * static_cast<float>(from) + 0.5f * static_cast<float>(to);
  }

 private:
  [[nodiscard]] std::unique_ptr<TReadResult> scanRows(TBinaryBitmap& image,
                                                      const TDecodeHints* hints);
};

template <typename Accept>
std::optional<std::array<int, 2>> TOneDReader::findRunWindow(const Common::TBitArray& row,
                                                             int rowOffset, bool whiteFirst,
                                                             std::span<int> counters,
                                                             Accept accept) {
  const int width = row.Size();
  std::fill(counters.begin(), counters.end(), 0);
  const auto patternLength = counters.size();
  // Whole runs at a time: the row's words are searched for each colour change, so a row's cost
  // follows its edges rather than its pixels.
  int x = whiteFirst ? row.getNextUnset(rowOffset) : row.getNextSet(rowOffset);
  int patternStart = x;
  bool isWhite = whiteFirst;
  std::size_t filled = 0;
  while (x < width) {
    const int runEnd = isWhite ? row.getNextSet(x) : row.getNextUnset(x);
    if (runEnd >= width) {
      // A run that reaches the row's end has no known width.
      break;
    }
    counters[filled] = runEnd - x;
    if (filled + 1 == patternLength) {
      if (accept(std::span<const int>(counters), patternStart, runEnd)) {
        return std::array<int, 2>{patternStart, runEnd};
      }
      patternStart += counters[0] + counters[1];
      std::copy(counters.begin() + 2, counters.end(), counters.begin());
      counters[patternLength - 2] = 0;
      counters[patternLength - 1] = 0;
      filled = patternLength - 2;
    } else {
      ++filled;
    }
    x = runEnd;
    isWhite = !isWhite;
  }
  return std::nullopt;
}

template <typename Classify, typename ToChar>
std::optional<TOneDReader::TStopCharacter> TOneDReader::readThroughStop(
    const Common::TBitArray& row, std::span<int> counters, int from, Classify classify,
    ToChar toChar, char stopChar, std::string& text) {
  int nextStart = row.getNextSet(from);
  while (true) {
    if (!recordPattern(row, nextStart, counters)) {
      return std::nullopt;
    }
    const int pattern = classify(std::span<const int>(counters));
    const char decodedChar = pattern < 0 ? '\0' : toChar(pattern);
    if (decodedChar == '\0') {
      return std::nullopt;
    }
    const int width = std::accumulate(counters.begin(), counters.end(), 0);
    const int characterStart = nextStart;
    nextStart = row.getNextSet(nextStart + width);
    if (decodedChar == stopChar) {
      return TStopCharacter{characterStart, width, nextStart};
    }
    text.push_back(decodedChar);
  }
}

template <typename Classify, typename ToChar>
std::optional<TOneDReader::TAsteriskFramedRead> TOneDReader::readAsteriskFramed(
    const Common::TBitArray& row, std::span<int> counters, Classify classify, ToChar toChar,
    int asteriskPattern, std::string& text) {
  text.clear();
  const auto start = findRunWindow(
      row, 0, false, counters,
      [&](std::span<const int> window, int, int) { return classify(window) == asteriskPattern; });
  if (!start) {
    return std::nullopt;
  }
  const auto stop = readThroughStop(row, counters, (*start)[1], classify, toChar, '*', text);
  if (!stop) {
    return std::nullopt;
  }
  return TAsteriskFramedRead{*start, *stop};
}

}  // namespace tavoli::OneD
