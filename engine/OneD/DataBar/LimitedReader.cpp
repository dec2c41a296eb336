#include "engine/OneD/DataBar/LimitedReader.h"

#include <array>
#include <cstdint>

#include "engine/OneD/DataBar/CharacterValue.h"
#include "engine/OneD/DataBar/ElementString.h"
#include "engine/OneD/DataBar/LimitedCharacters.h"
#include "engine/OneD/DataBar/RowRuns.h"
#include "engine/ResultMetaData.h"

namespace tavoli::OneD::DataBar {

namespace {

// Runs from the left guard bar to the right guard bar, and the modules they span.
constexpr std::size_t kSymbolRuns = 45;
constexpr int kSymbolModules = 73;

// Whether `pixels` are about `modules` modules when `total` pixels are kSymbolModules: within a
// fifth for the characters, which a tilt or print gain shifts little over 18 or 26 modules, and
// from 0.4 to 2 modules for a single guard run that blur widens or thins.
bool fits(int pixels, int total, int modules) noexcept {
  const std::int64_t scaled = std::int64_t{pixels} * kSymbolModules * 10;
  const std::int64_t expected = std::int64_t{total} * modules * 10;
  if (modules == 1) {
    return scaled * 10 >= expected * 4 && scaled <= expected * 2;
  }
  return scaled * 5 >= expected * 4 && scaled * 5 <= expected * 6;
}

int sumOf(std::span<const int> runs) noexcept {
  int sum = 0;
  for (const int run : runs) {
    sum += run;
  }
  return sum;
}

}  // namespace

std::int64_t TDataBarLimitedReader::numberAt(std::size_t guard) const {
  const std::span<const int> runs(FRow.runs.data() + guard, kSymbolRuns);
  const int total = sumOf(runs);
  // The light before the guard bar holds the guard's own space at least.
  if (total < kSymbolModules || !fits(runs[0], total, 1) || !fits(runs[43], total, 1) ||
      !fits(runs[44], total, 1) || FRow.runs[guard - 1] * kSymbolModules < total) {
    return -1;
  }
  const std::span<const int> leftRuns = runs.subspan(1, 14);
  const std::span<const int> checkRuns = runs.subspan(15, 14);
  const std::span<const int> rightRuns = runs.subspan(29, 14);
  if (!fits(sumOf(checkRuns), total, 18) || !fits(sumOf(leftRuns), total, 26) ||
      !fits(sumOf(rightRuns), total, 26)) {
    return -1;
  }
  // Every character's odd elements sum to an odd number of modules.
  std::array<int, 14> check{};
  std::array<int, 14> left{};
  std::array<int, 14> right{};
  if (!moduleWidths(checkRuns, 18, false, check) || !moduleWidths(leftRuns, 26, false, left) ||
      !moduleWidths(rightRuns, 26, false, right)) {
    return -1;
  }
  const int checkValue = limitedCheckValue(check);
  if (checkValue < 0 || checkValue != limitedChecksum(left, right)) {
    return -1;
  }
  const auto number = limitedNumber(limitedCharacterValue(left), limitedCharacterValue(right));
  return number ? static_cast<std::int64_t>(*number) : -1;
}

std::unique_ptr<TReadResult> TDataBarLimitedReader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                              const TDecodeHints* hints) {
  FRow.measure(row);
  const bool firstDark = FRow.firstDark;
  // The left guard bar follows light (the guard's space, part of the quiet zone), and light
  // follows the right guard bar.
  for (std::size_t guard = firstDark ? 2 : 1; guard + kSymbolRuns < FRow.runs.size(); guard += 2) {
    const std::int64_t number = numberAt(guard);
    if (number < 0) {
      continue;
    }
    auto read = rowResult(gtinElementString(static_cast<std::uint64_t>(number)), {},
                          TBarcodeFormat::DATABAR_LIMITED, static_cast<float>(FRow.edges[guard]),
                          static_cast<float>(FRow.edges[guard + kSymbolRuns]), rowNumber, hints);
    read->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                      TResultMetaData::CreateStringMetadata("]e0"));
    return read;
  }
  return nullptr;
}

}  // namespace tavoli::OneD::DataBar
