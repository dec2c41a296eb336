#include "engine/OneD/OneDReader.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/BinaryBitmap.h"
#include "engine/ResultPointImplementation.h"
#include "engine/ResultTurn.h"

namespace tavoli::OneD {

namespace {

// Distinct single-row reads kept while waiting for a second row; more means noise.
constexpr std::size_t kMaxUnconfirmed = 8;
// Rows tried on each side after a read that may show more, such as an EAN-13 without its
// add-on: zint and many printers draw the add-on's bars shorter, and the first row read may
// pass above them. The scan alternates between the two sides of the middle, so twice as many
// rows are tried in all.
constexpr int kRowsToShowMore = 12;

// Row x of the scan: M, M-5, M+5, M-10, M+10, ... from the middle row M, or -1 once it leaves the
// picture (the scan ends at the first row outside it).
int middleOutRow(int x, int height) noexcept {
  const int k = (x + 1) >> 1;
  const bool above = (x & 1) == 0;
  const std::int64_t offset = std::int64_t{kRowStep} * k;
  const std::int64_t middle = height >> 1;
  const std::int64_t candidate = above ? middle + offset : middle - offset;
  return candidate < 0 || candidate >= height ? -1 : static_cast<int>(candidate);
}

// The read of the row as it is, else of the row mirrored (its ends moved back); nullptr for none.
std::unique_ptr<TReadResult> readBothWays(TOneDReader& reader, int rowNumber,
                                          Common::TBitArray& row, const TDecodeHints* hints,
                                          const TDecodeHints* hintsForMirrored) {
  std::unique_ptr<TReadResult> result = reader.decodeRow(rowNumber, row, hints);
  if (result) {
    return result;
  }
  row.Reverse();
  result = reader.decodeRow(rowNumber, row, hintsForMirrored);
  if (result) {
    TOneDReader::mirrorEndsBack(*result, row.Size());
  }
  return result;
}

// What a single-symbol scan keeps between rows: the reads that wait for a second row, and a read
// that a few more rows may show more of (an add-on). One scan, one thread.
class TRowScan {
 public:
  explicit TRowScan(const TOneDReader& reader) : FReader(reader) {}

  // Whether the rows given to a held read to show more have all been tried.
  [[nodiscard]] bool heldTooLong(int x) const noexcept { return FHeld && x > FHeldUntil; }

  // Takes the read of scan row x (row `rowNumber`); returns the symbol when the scan is done.
  [[nodiscard]] std::unique_ptr<TReadResult> take(int x, int rowNumber,
                                                  std::unique_ptr<TReadResult> result) {
    std::unique_ptr<TReadResult> accepted = confirm(rowNumber, std::move(result));
    if (!accepted) {
      return nullptr;
    }
    if (FReader.mayShowMore(*accepted)) {
      if (!FHeld) {
        FHeld = std::move(accepted);
        FHeldUntil = x + 2 * kRowsToShowMore;
      }
      return nullptr;
    }
    if (!FHeld) {
      return accepted;
    }
    // What the extra rows show must hold on two of them: a short add-on's parity is a weak
    // check, and a row near a symbol without one can spell one out of print or noise.
    if (accepted->text() == FHeld->text()) {
      const std::string shown = FReader.describeMore(*accepted);
      for (const auto& [seenOnRow, seen] : FShownMore) {
        if (seenOnRow != rowNumber && seen == shown) {
          return accepted;
        }
      }
      FShownMore.emplace_back(rowNumber, shown);
    }
    return nullptr;
  }

  // The held read, if any, once the rows run out.
  [[nodiscard]] std::unique_ptr<TReadResult> release() noexcept { return std::move(FHeld); }

 private:
  // The read as confirmed: at once, or for a weakly checked symbology once a second row spells
  // the same; nullptr while it waits.
  std::unique_ptr<TReadResult> confirm(int rowNumber, std::unique_ptr<TReadResult> result) {
    if (!FReader.needsSecondRow()) {
      return result;
    }
    for (auto& [seenOnRow, earlier] : FUnconfirmed) {
      if (seenOnRow != rowNumber && earlier && earlier->text() == result->text()) {
        // The later row's read may carry more (an add-on); it spells the same text.
        return FReader.mayShowMore(*earlier) ? std::move(result) : std::move(earlier);
      }
    }
    if (FUnconfirmed.size() < kMaxUnconfirmed) {
      FUnconfirmed.emplace_back(rowNumber, std::move(result));
    }
    return nullptr;
  }

  const TOneDReader& FReader;
  // Reads seen on a single row so far, with that row, while they wait for a second one.
  std::vector<std::pair<int, std::unique_ptr<TReadResult>>> FUnconfirmed;
  // A read that a nearby row may show more of, and the last scan row that may.
  std::unique_ptr<TReadResult> FHeld;
  int FHeldUntil = 0;
  // What the extra rows showed of it, by row.
  std::vector<std::pair<int, std::string>> FShownMore;
};

}  // namespace

std::unique_ptr<TReadResult> TOneDReader::decode(TBinaryBitmap& image) {
  return decode(image, nullptr);
}

std::unique_ptr<TReadResult> TOneDReader::decode(TBinaryBitmap& image, const TDecodeHints* hints) {
  if (auto result = scanRows(image, hints)) {
    return result;
  }
  if (!turnsPicture(hints, image)) {
    return nullptr;
  }
  const std::unique_ptr<TBinaryBitmap> rotated = image.rotateCounterClockwise();
  auto result = scanRows(*rotated, hints);
  if (result) {
    turnBack(*result, rotated->Height());
  }
  return result;
}

bool TOneDReader::turnsPicture(const TDecodeHints* hints, const TBinaryBitmap& image) {
  return hints != nullptr && hints->contains(TDecodeHintType::TRY_HARDER) &&
         !hints->contains(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION) && image.RotateSupported();
}

// The mirrored attempt must not report points through the caller's callback. Rather than take
// the callback out of the caller's dictionary and put it back (which loses it if a reader
// throws in between), that attempt reads a copy made once per scan without the callback.
std::optional<TDecodeHints> TOneDReader::hintsWithoutCallback(const TDecodeHints* hints) {
  if (hints == nullptr || !hints->contains(TDecodeHintType::NEED_RESULT_POINT_CALLBACK)) {
    return std::nullopt;
  }
  TDecodeHints copy = *hints;
  copy.remove(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
  return copy;
}

void TOneDReader::mirrorEndsBack(TReadResult& result, int width) {
  std::vector<IResultPointPtr> points = result.resultPoints();
  for (std::size_t i = 0; i < points.size() && i < 2; ++i) {
    const IResultPointPtr& p = points[i];
    if (!p) {
      continue;
    }
    points[i] =
        TResultPointHelpers::CreateResultPoint(static_cast<float>(width) - p->x() - 1.0f, p->y());
  }
  result.setResultPoints(std::move(points));
}

void TOneDReader::turnBack(TReadResult& result, int turnedHeight) {
  turnResultBack(result, 270,
                 [turnedHeight](float x, float y) { return pointFromTurned(x, y, turnedHeight); });
}

std::unique_ptr<TReadResult> TOneDReader::scanRows(TBinaryBitmap& image,
                                                   const TDecodeHints* hints) {
  const int width = image.Width();
  const int height = image.Height();
  if (width < 1 || height < 1) {
    return nullptr;
  }
  Common::TBitArray row(width);
  const std::optional<TDecodeHints> mirroredHints = hintsWithoutCallback(hints);
  const TDecodeHints* hintsForMirrored = mirroredHints ? &*mirroredHints : hints;
  TRowScan scan(*this);
  for (int x = 0; x < height; ++x) {
    if (scan.heldTooLong(x)) {
      break;
    }
    const int rowNumber = middleOutRow(x, height);
    if (rowNumber < 0) {
      break;
    }
    if (!image.getBlackRow(rowNumber, row)) {
      continue;
    }
    std::unique_ptr<TReadResult> result =
        readBothWays(*this, rowNumber, row, hints, hintsForMirrored);
    if (result) {
      if (auto done = scan.take(x, rowNumber, std::move(result))) {
        return done;
      }
    }
  }
  return scan.release();
}

std::unique_ptr<TReadResult> TOneDReader::rowResult(std::string text,
                                                    std::vector<std::uint8_t> rawBytes,
                                                    TBarcodeFormat format, float left, float right,
                                                    int rowNumber, const TDecodeHints* hints) {
  const auto y = static_cast<float>(rowNumber);
  std::vector<IResultPointPtr> points{TResultPointHelpers::CreateResultPoint(left, y),
                                      TResultPointHelpers::CreateResultPoint(right, y)};
  if (const TResultPointCallback* callback = resultPointCallback(hints)) {
    (*callback)(points[0]);
    (*callback)(points[1]);
  }
  return std::make_unique<TReadResult>(std::move(text), std::move(rawBytes), std::move(points),
                                       format);
}

char TOneDReader::characterOfPattern(int pattern, std::span<const int> encodings,
                                     std::string_view alphabet) noexcept {
  const auto it = std::find(encodings.begin(), encodings.end(), pattern);
  return it == encodings.end() ? '\0' : alphabet[static_cast<std::size_t>(it - encodings.begin())];
}

bool TOneDReader::recordPattern(const Common::TBitArray& row, int start, std::span<int> counters) {
  assert(start >= 0);
  const int n = static_cast<int>(counters.size());
  for (int& c : counters) {
    c = 0;
  }
  const int end = row.Size();
  if (start >= end) {
    return false;
  }
  bool endingColour = !row.GetBit(start);
  int r = 0;
  int i = start;
  while (i < end) {
    if (row.GetBit(i) != endingColour) {
      ++counters[static_cast<std::size_t>(r)];
    } else {
      ++r;
      if (r == n) {
        break;
      }
      counters[static_cast<std::size_t>(r)] = 1;
      endingColour = !endingColour;
    }
    ++i;
  }
  return r == n || (r == n - 1 && i == end);
}

TRunsMatch::TRunsMatch(std::span<const int> counters, int maxIndividualVariance) noexcept
    : FCounters(counters), FMaxIndividualVariance(maxIndividualVariance) {
  // 64-bit sums: the products stay in 32 bits only while picture sides are bounded, and the
  // results are the same either way.
  for (const int counter : counters) {
    FTotal += counter;
  }
}

int TRunsMatch::variance(std::span<const int> pattern, int enough) noexcept {
  assert(pattern.size() >= FCounters.size());
  constexpr int kNoMatch = std::numeric_limits<int>::max();
  const std::size_t n = FCounters.size();
  std::int64_t patternLength = 0;
  for (std::size_t i = 0; i < n; ++i) {
    patternLength += pattern[i];
  }
  if (FTotal < patternLength || FTotal <= 0) {
    return kNoMatch;
  }
  if (patternLength != FPatternLength) {
    FPatternLength = patternLength;
    FUnitBarWidth = (FTotal << kIntegerMathShift) / patternLength;
    // Arithmetic shift, as for the 32-bit original; the operand is never negative here.
    FRunLimit = (std::int64_t{FMaxIndividualVariance} * FUnitBarWidth) >> kIntegerMathShift;
  }
  // The average, totalVariance / total rounded down, reaches `enough` once the sum reaches this.
  const std::int64_t enoughTotal = std::int64_t{enough} * FTotal;
  std::int64_t totalVariance = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t counter = std::int64_t{FCounters[i]} << kIntegerMathShift;
    const std::int64_t scaledPattern = std::int64_t{pattern[i]} * FUnitBarWidth;
    const std::int64_t variance = std::llabs(counter - scaledPattern);
    totalVariance += variance;
    if (variance > FRunLimit || totalVariance >= enoughTotal) {
      return kNoMatch;
    }
  }
  return static_cast<int>(totalVariance / FTotal);
}

int TOneDReader::patternVariance(std::span<const int> counters, std::span<const int> pattern,
                                 int maxIndividualVariance, int enough) {
  return TRunsMatch(counters, maxIndividualVariance).variance(pattern, enough);
}

}  // namespace tavoli::OneD
