/*
 * Turns one binarized row into an EAN/UPC result. The row passes through a chain of steps: a start
 * guard with white before it, the digits read by DecodeMiddle, the end guard with white after it,
 * the check digit, and the element widths; the first step that fails ends the attempt with
 * nullptr. A read that gets through is given its add-on and, for the thirteen-digit formats, a
 * possible country. The digit helpers here also serve the add-on readers. The text buffer is a
 * member cleared for each attempt, so one reader must not decode two rows at once.
 */
#include "engine/OneD/UPCEANReader.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/ResultPointImplementation.h"

namespace tavoli::OneD {

namespace {

// The integer parts of 256 * 0.48 and 256 * 0.7.
constexpr int kMaxAvgVariance = 122;
constexpr int kMaxIndividualVariance = 179;
// How far an element's width may stray from its modules' share, in 1/256 beyond a pixel (see
// elementWidthMismatch): symbols in photos keep within 1/20, rows through text or through
// another symbology's bars that pass the digit patterns and the check digit stray by 1/5 or more.
constexpr int kMaxElementMismatch = 40;

// Six digits, the middle guard, six digits: 89 modules.
constexpr std::array<TUPCEANElement, 13> kEAN13Layout = [] {
  // Twelve digits of four runs and seven modules, with the five-run middle guard at index 6: 12 x
  // 7 + 5 = 89.
  std::array<TUPCEANElement, 13> layout{};
  layout.fill({4, 7});
  layout[6] = {5, 5};
  return layout;
}();

}  // namespace

std::optional<TGuardRange> TUPCEANReader::findStartGuardPattern(const Common::TBitArray& row) {
  int nextStart = 0;
  while (true) {
    const auto startRange = findGuardPattern(row, nextStart, false, kStartEndPattern);
    if (!startRange) {
      return std::nullopt;
    }
    const int start = (*startRange)[0];
    // A guard refused for lack of white is skipped whole: the next search starts at its end, so
    // the loop moves on until a guard passes or the row has no more.
    nextStart = (*startRange)[1];
    // As much white before the guard as the guard is wide, inside the row.
    const int quietStart = start - (nextStart - start);
    // A guard at 30 to 36 needs white from 24 to 30. One at 4 to 10 would need white from -2,
    // outside the row, and is passed over.
    if (quietStart >= 0 && row.isRange(quietStart, start, false)) {
      return startRange;
    }
  }
}

std::optional<TGuardRange> TUPCEANReader::findGuardPattern(const Common::TBitArray& row,
                                                           int rowOffset, bool whiteFirst,
                                                           std::span<const int> pattern) {
  // Holds one counter per pattern element, so a pattern may have six elements at most.
  std::array<int, 6> storage{};
  return findRunWindow(row, rowOffset, whiteFirst, std::span<int>(storage).first(pattern.size()),
                       [pattern](std::span<const int> counters, int, int) {
                         return patternVariance(counters, pattern, kMaxIndividualVariance,
                                                kMaxAvgVariance) < kMaxAvgVariance;
                       });
}

int TUPCEANReader::decodeLAndGDigitRun(const Common::TBitArray& row, std::span<int, 4> counters,
                                       int rowOffset, int count, bool separated,
                                       std::string& resultString, int& lgPatternFound) {
  // Reads up to `count` digits from `rowOffset`, appends them to `resultString` and returns the
  // pixel after the last run read, or -1 when a digit matches no pattern. If the row runs out
  // first, the loop just stops and the text is short; the callers have to check its length.
  std::fill(counters.begin(), counters.end(), 0);
  const int end = row.Size();
  lgPatternFound = 0;
  for (int x = 0; x < count && rowOffset < end; ++x) {
    int bestMatch = -1;
    if (!decodeDigit(row, counters, rowOffset, kLAndGPatterns, bestMatch)) {
      return -1;
    }
    // Matches 0 to 9 are L patterns and 10 to 19 the G patterns of the same digits. Match 13 for
    // the second of six digits appends '3' and sets bit 6 - 1 - 1 = 4, so the first digit owns the
    // highest bit.
    resultString.push_back(static_cast<char>('0' + bestMatch % 10));
    for (const int c : counters) {
      rowOffset += c;
    }
    if (bestMatch >= 10) {
      lgPatternFound |= 1 << (count - 1 - x);
    }
    // No separator follows the last digit, so the offset returned stays right behind its runs.
    if (separated && x != count - 1) {
      // Skip the separator: a space, then a bar.
      rowOffset = row.getNextSet(rowOffset);
      rowOffset = row.getNextUnset(rowOffset);
    }
  }
  return rowOffset;
}

int TUPCEANReader::decodeSixLAndGDigits(const Common::TBitArray& row, std::span<int, 4> counters,
                                        int rowOffset, std::string& resultString,
                                        int& lgPatternFound) {
  return decodeLAndGDigitRun(row, counters, rowOffset, 6, false, resultString, lgPatternFound);
}

int TUPCEANReader::decodeAddOnLAndGDigits(const Common::TBitArray& row, std::span<int, 4> counters,
                                          int rowOffset, int count, std::string& resultString,
                                          int& lgPatternFound) {
  // The buffer may already hold text, so only the characters added by this call are counted. The
  // count catches a row that ended early, which the digit run does not report as a failure.
  const std::size_t firstDigit = resultString.size();
  const int next =
      decodeLAndGDigitRun(row, counters, rowOffset, count, true, resultString, lgPatternFound);
  return next >= 0 && resultString.size() - firstDigit == static_cast<std::size_t>(count) ? next
                                                                                          : -1;
}

bool TUPCEANReader::decodeDigit(const Common::TBitArray& row, std::span<int, 4> counters,
                                int rowOffset, std::span<const TDigitPattern> patterns,
                                int& digit) {
  digit = -1;
  if (!recordPattern(row, rowOffset, counters)) {
    return false;
  }
  // Starting at the limit means a pattern must beat it to be chosen at all; if none does, `digit`
  // stays -1. On a tie the earlier pattern is kept.
  int bestVariance = kMaxAvgVariance;
  TRunsMatch match(counters, kMaxIndividualVariance);
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const int variance = match.variance(patterns[i], bestVariance);
    if (variance < bestVariance) {
      bestVariance = variance;
      digit = static_cast<int>(i);
    }
  }
  return digit >= 0;
}

std::unique_ptr<TReadResult> TUPCEANReader::addOnResult(std::string text, int rowNumber,
                                                        TGuardRange startRange, int end) {
  const auto y = static_cast<float>(rowNumber);
  std::vector<IResultPointPtr> points{
      TResultPointHelpers::CreateResultPoint(centreOf(startRange[0], startRange[1]), y),
      TResultPointHelpers::CreateResultPoint(static_cast<float>(end), y)};
  return std::make_unique<TReadResult>(std::move(text), std::vector<std::uint8_t>{},
                                       std::move(points), TBarcodeFormat::UPC_EAN_EXTENSION);
}

// Weights are counted from the right, 1 for the last digit and 3 for the one before it, so one
// routine serves every length and a leading 0 changes nothing. "96385074": (7 + 5 + 3 + 9) x 3 =
// 72, plus 4 + 0 + 8 + 6 = 90, a multiple of ten. Empty text and non-digits fail.
bool TUPCEANReader::checkStandardUPCEANChecksum(std::string_view s) {
  const int length = static_cast<int>(s.size());
  if (length == 0) {
    return false;
  }
  int sum = 0;
  for (int i = length - 2; i >= 0; i -= 2) {
    const char c = s[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') {
      return false;
    }
    sum += c - '0';
  }
  sum *= 3;
  for (int i = length - 1; i >= 0; i -= 2) {
    const char c = s[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') {
      return false;
    }
    sum += c - '0';
  }
  return sum % 10 == 0;
}

bool TUPCEANReader::verifyCheckDigit(std::string_view s) const {
  return checkStandardUPCEANChecksum(s);
}

std::optional<TGuardRange> TUPCEANReader::decodeEndGuard(const Common::TBitArray& row,
                                                         int endStart) {
  // The search may find a guard further on than `endStart`. With the layout below such a read is
  // refused later, because the elements then end before the guard found and elementWidthMismatch
  // reports no fit.
  return findGuardPattern(row, endStart, false, kStartEndPattern);
}

std::span<const TUPCEANElement> TUPCEANReader::elementLayout() const noexcept {
  // A symbol with other digits or guards needs a layout of its own: the runs must be covered
  // exactly, or every read of it is refused. The span points at static data and stays valid.
  return kEAN13Layout;
}

bool TUPCEANReader::mayShowMore(const TReadResult& result) const {
  const TResultMetaData* meta = result.ResultMetaData();
  // Once an add-on is attached there is nothing further to look for; until then another row may
  // still show one.
  return meta == nullptr || !meta->contains(TResultMetadataType::UPC_EAN_EXTENSION);
}

std::string TUPCEANReader::describeMore(const TReadResult& result) const {
  const TResultMetaData* meta = result.ResultMetaData();
  if (meta == nullptr || !meta->contains(TResultMetadataType::UPC_EAN_EXTENSION)) {
    return {};
  }
  const auto* extension =
      dynamic_cast<const TStringMetadata*>(meta->at(TResultMetadataType::UPC_EAN_EXTENSION).get());
  return extension != nullptr ? extension->Value() : std::string{};
}

std::unique_ptr<TReadResult> TUPCEANReader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                      const TDecodeHints* hints) {
  // Just the first start guard with enough white before it is tried; if the read fails after that,
  // the row is given up.
  const auto startGuardRange = findStartGuardPattern(row);
  if (!startGuardRange) {
    return nullptr;
  }
  return DoDecodeRow(rowNumber, row, *startGuardRange, hints);
}

// Returns false when the hint lists allowed add-on lengths and the one found is not among them,
// such as a two-digit add-on where only 5 is listed. `read` has been changed by then, so the
// caller must drop it.
bool TUPCEANReader::attachAddOn(TReadResult& read, int rowNumber, const Common::TBitArray& row,
                                int endGuardEnd, const TDecodeHints* hints) {
  auto extensionResult = extensionReader.decodeRow(rowNumber, row, endGuardEnd);
  if (!extensionResult) {
    return true;
  }
  read.putMetadata(TResultMetadataType::UPC_EAN_EXTENSION,
                   TResultMetaData::CreateStringMetadata(extensionResult->text()));
  // Carries over what the add-on reader worked out, its issue number or suggested price.
  read.putAllMetaData(extensionResult->ResultMetaData());
  // The symbol's own two points were set when the read was made and must stay first: the grouping
  // of row reads takes start and end from them.
  read.addResultPoints(extensionResult->resultPoints());
  const int extensionLength = static_cast<int>(extensionResult->text().size());
  if (hints != nullptr) {
    if (const auto* allowed =
            hints->valueAs<std::vector<int>>(TDecodeHintType::ALLOWED_EAN_EXTENSIONS)) {
      return std::find(allowed->begin(), allowed->end(), extensionLength) != allowed->end();
    }
  }
  return true;
}

std::unique_ptr<TReadResult> TUPCEANReader::DoDecodeRow(int rowNumber, Common::TBitArray& row,
                                                        TGuardRange startGuardRange,
                                                        const TDecodeHints* hints) {
  const TResultPointCallback* callback = resultPointCallback(hints);
  const float y = static_cast<float>(rowNumber);
  if (const int modules = leadingQuietModules(); modules > 0) {
    // The start guard is three modules wide.
    const int start = startGuardRange[0];
    // With nine modules asked for, a guard at 30 to 36 needs white from 30 - 6 x 9 / 3 = 12. The
    // product is taken in 64 bits so that a wide guard cannot overflow it.
    const std::int64_t quietStart = start - std::int64_t{startGuardRange[1] - start} * modules / 3;
    if (quietStart < 0 || !row.isRange(static_cast<int>(quietStart), start, false)) {
      return nullptr;
    }
  }

  // The digit helpers append, so digits left from an earlier row would otherwise lead this one's
  // text.
  decodeRowStringBuffer.clear();
  const int endStart = DecodeMiddle(row, startGuardRange, decodeRowStringBuffer);
  if (endStart < 0) {
    return nullptr;
  }
  // Points are reported while the read is still unproven; a later refusal does not take them back.
  if (callback != nullptr) {
    (*callback)(TResultPointHelpers::CreateResultPoint(static_cast<float>(endStart), y));
  }

  const auto endRange = decodeEndGuard(row, endStart);
  if (!endRange) {
    return nullptr;
  }
  if (callback != nullptr) {
    (*callback)(TResultPointHelpers::CreateResultPoint(
        static_cast<float>(((*endRange)[0] + (*endRange)[1]) / 2), y));
  }

  // As much white after the end guard as the guard is wide, ending inside the row.
  const int end = (*endRange)[1];
  const int quietEnd = end + (end - (*endRange)[0]);
  // An end guard at 200 to 206 needs white up to 212, and 212 must itself lie inside the row.
  if (quietEnd >= row.Size() || !row.isRange(end, quietEnd, false)) {
    return nullptr;
  }

  std::string resultString = decodeRowStringBuffer;
  // A digit run cut off by the row's end returns normally with too few digits, so the length is
  // tested before the checksum, which accepts any length but zero.
  if (resultString.size() < 8) {
    return nullptr;
  }
  if (!verifyCheckDigit(resultString)) {
    return nullptr;
  }
  // The limit of 40 is about 0.16 of the expected width. Where 14 pixels are expected, 17 pass, (3
  // - 1) / 14 x 256 = 36, and 18 do not, (4 - 1) / 14 x 256 = 54.
  if (elementWidthMismatch(row, startGuardRange[1], (*endRange)[0], elementLayout()) >
      kMaxElementMismatch) {
    return nullptr;
  }

  // Halved as integers, so the centres fall on whole pixels: a guard at 30 to 35 gives 32.
  const float left = static_cast<float>((startGuardRange[1] + startGuardRange[0]) / 2);
  const float right = static_cast<float>(((*endRange)[1] + (*endRange)[0]) / 2);
  const TBarcodeFormat format = BarcodeFormat();
  std::vector<IResultPointPtr> points{TResultPointHelpers::CreateResultPoint(left, y),
                                      TResultPointHelpers::CreateResultPoint(right, y)};
  // The text is passed without a move because the country lookup below still reads it.
  auto decodeResult = std::make_unique<TReadResult>(resultString, std::vector<std::uint8_t>{},
                                                    std::move(points), format);

  if (!attachAddOn(*decodeResult, rowNumber, row, (*endRange)[1], hints)) {
    return nullptr;
  }

  // TUPCAReader drops the leading 0 only after its EAN-13 reader has returned, so for its symbols
  // too the lookup sees thirteen digits. A prefix without a known country adds no metadata.
  if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
    std::string countryID = eanManSupport.lookupCountryIdentifier(resultString);
    if (!countryID.empty()) {
      decodeResult->putMetadata(TResultMetadataType::POSSIBLE_COUNTRY,
                                TResultMetaData::CreateStringMetadata(std::move(countryID)));
    }
  }
  return decodeResult;
}

}  // namespace tavoli::OneD
