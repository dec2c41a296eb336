#include "engine/OneD/DataBar/DataBarReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "engine/OneD/DataBar/CharacterValue.h"
#include "engine/OneD/DataBar/ElementString.h"
#include "engine/OneD/DataBar/Finder.h"
#include "engine/OneD/DataBar/RowRuns.h"
#include "engine/ResultMetaData.h"

namespace tavoli::OneD::DataBar {

namespace {

// Halves kept for stacked symbols: a few symbols' worth.
constexpr std::size_t kMaxSeen = 32;
// A left half's finder and its right half's finder lie this many runs apart on one row.
constexpr std::size_t kFinderDistance = 21;
constexpr std::uint64_t kLinkFlag = 10'000'000'000'000ULL;

int sumOf(std::span<const int> runs) noexcept {
  int sum = 0;
  for (const int run : runs) {
    sum += run;
  }
  return sum;
}

// Whether a character's pixels fit its `modules` at the finder's module size, allowing for a
// tilt or curve between them.
bool plausibleWidth(int pixels, int finderPixels, int modules) noexcept {
  return pixels * 15 * 10 >= finderPixels * modules * 7 &&
         pixels * 15 * 10 <= finderPixels * modules * 14;
}

}  // namespace

std::optional<TDataBarReader::TSeenHalf> TDataBarReader::halfAt(std::size_t finder,
                                                                bool left) const {
  const std::size_t count = FRow.runs.size();
  if (finder < 8 || finder + 13 > count) {
    return std::nullopt;
  }
  std::array<int, 5> finderRuns{};
  std::copy_n(FRow.runs.begin() + static_cast<std::ptrdiff_t>(finder), 5, finderRuns.begin());
  if (!left) {
    std::reverse(finderRuns.begin(), finderRuns.end());
  }
  const int value = finderValue(finderRuns);
  if (value < 0) {
    return std::nullopt;
  }
  const int finderPixels = sumOf(finderRuns);
  // Outside the finder lies the outer character of a left half and the inner one of a right half.
  std::array<int, 8> before{};
  std::array<int, 8> after{};
  std::copy_n(FRow.runs.begin() + static_cast<std::ptrdiff_t>(finder - 8), 8, before.begin());
  std::copy_n(FRow.runs.begin() + static_cast<std::ptrdiff_t>(finder + 5), 8, after.begin());
  // Each character read from its own start: outer ones from the symbol's edge, inner ones from
  // its middle.
  std::reverse(after.begin(), after.end());
  std::array<int, 8> outerRuns = left ? before : after;
  std::array<int, 8> innerRuns = left ? after : before;
  if (!plausibleWidth(sumOf(outerRuns), finderPixels, 16) ||
      !plausibleWidth(sumOf(innerRuns), finderPixels, 15)) {
    return std::nullopt;
  }
  std::array<int, 8> outer{};
  std::array<int, 8> inner{};
  if (!moduleWidths(outerRuns, 16, true, outer) || !moduleWidths(innerRuns, 15, false, inner)) {
    return std::nullopt;
  }
  // The guard bar beside the outer character: about one module.
  const std::size_t guard = left ? finder - 9 : finder + 14;
  if (left ? finder < 9 : guard >= count) {
    return std::nullopt;
  }
  const int guardModules16 = FRow.runs[guard] * 240 / finderPixels;
  if (guardModules16 < 6 || guardModules16 > 32) {
    return std::nullopt;
  }
  const std::optional<THalf> half = halfOf(left, value, outer, inner);
  if (!half) {
    return std::nullopt;
  }
  TSeenHalf seen;
  seen.half = *half;
  seen.finderPixels = finderPixels;
  seen.from = left ? FRow.edges[guard] : FRow.edges[finder - 8];
  seen.to = left ? FRow.edges[finder + 13] : FRow.edges[guard + 1];
  return seen;
}

std::unique_ptr<TReadResult> TDataBarReader::result(std::uint64_t number, int from, int to,
                                                    int rowNumber, const TDecodeHints* hints) {
  // A linked composite part is not read here; the GTIN is still the symbol's.
  if (number >= kLinkFlag) {
    number -= kLinkFlag;
  }
  if (number >= kLinkFlag) {
    return nullptr;
  }
  auto read = rowResult(gtinElementString(number), {}, TBarcodeFormat::DATABAR,
                        static_cast<float>(from), static_cast<float>(to), rowNumber, hints);
  read->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                    TResultMetaData::CreateStringMetadata("]e0"));
  return read;
}

std::unique_ptr<TReadResult> TDataBarReader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) {
  if (FRow.measure(row)) {
    FSeen.clear();
  }

  FRowHalves.clear();
  for (std::size_t f = 8; f + 13 <= FRow.runs.size(); ++f) {
    // The narrow end of a finder: its two one-module runs, on the inner side.
    const bool light = ((f % 2 == 0) != FRow.firstDark);
    if (auto half = halfAt(f, light)) {
      half->row = rowNumber;
      FRowHalves.emplace_back(f, *half);
    }
  }
  // Both halves on this row: an Omnidirectional or Truncated symbol.
  for (const auto& [leftFinder, left] : FRowHalves) {
    if (!left.half.left) {
      continue;
    }
    for (const auto& [rightFinder, right] : FRowHalves) {
      if (right.half.left || rightFinder != leftFinder + kFinderDistance) {
        continue;
      }
      if (const auto number = combineHalves(left.half, right.half)) {
        if (auto read = result(*number, left.from, right.to, rowNumber, hints)) {
          return read;
        }
      }
    }
  }
  // One half here and the other on a row read before: a stacked symbol.
  for (const auto& [finder, here] : FRowHalves) {
    for (const TSeenHalf& seen : FSeen) {
      if (seen.half.left == here.half.left || seen.row == rowNumber) {
        continue;
      }
      // The rows of one stacked symbol: modules of one size, ends above each other (up to a
      // tilt's shift), a row or two of the symbol apart.
      const int finders = here.finderPixels + seen.finderPixels;
      if (std::abs(here.finderPixels - seen.finderPixels) * 6 > finders ||
          std::abs(here.from - seen.from) * 15 > 4 * finders ||
          std::abs(here.to - seen.to) * 15 > 4 * finders ||
          std::abs(seen.row - rowNumber) * 15 > 40 * finders) {
        continue;
      }
      const THalf& left = here.half.left ? here.half : seen.half;
      const THalf& right = here.half.left ? seen.half : here.half;
      if (const auto number = combineHalves(left, right)) {
        if (auto read = result(*number, here.from, here.to, rowNumber, hints)) {
          return read;
        }
      }
    }
  }
  for (const auto& [finder, here] : FRowHalves) {
    if (FSeen.size() == kMaxSeen) {
      FSeen.erase(FSeen.begin());
    }
    FSeen.push_back(here);
  }
  return nullptr;
}

}  // namespace tavoli::OneD::DataBar
