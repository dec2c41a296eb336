#include "engine/OneD/DataBar/ExpandedReader.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/OneD/DataBar/CharacterValue.h"
#include "engine/OneD/DataBar/ExpandedCharacters.h"
#include "engine/OneD/DataBar/ExpandedElementString.h"
#include "engine/ResultMetaData.h"

namespace tavoli::OneD::DataBar {

namespace {

// Runs from one finder to the next: the finder and two characters.
constexpr std::size_t kPairRuns = 21;

int sumOf(std::span<const int> runs) noexcept {
  int sum = 0;
  for (const int run : runs) {
    sum += run;
  }
  return sum;
}

// Whether a run is about one module next to a finder of `finderPixels` (15 modules), from 0.4
// to 2 modules for the blur that widens or thins a single run.
bool aboutOneModule(int pixels, int finderPixels) noexcept {
  return pixels * 15 * 10 >= finderPixels * 4 && pixels * 15 <= finderPixels * 2;
}

}  // namespace

bool TDataBarExpandedReader::readCharacter(std::size_t from, bool backwards, int finderPixels) {
  std::array<int, 8> runs{};
  std::copy_n(FRuns.begin() + static_cast<std::ptrdiff_t>(from), 8, runs.begin());
  if (backwards) {
    std::reverse(runs.begin(), runs.end());
  }
  // Seventeen modules at the finder's size, allowing for a tilt or curve between them.
  const int pixels = sumOf(runs);
  if (pixels * 15 * 10 < finderPixels * 17 * 7 || pixels * 15 * 10 > finderPixels * 17 * 14) {
    return false;
  }
  std::array<int, 8> widths{};
  if (!moduleWidths(runs, 17, true, widths)) {
    return false;
  }
  const int value = expandedCharacterValue(widths);
  if (value < 0) {
    return false;
  }
  FValues.push_back(value);
  FWidths.push_back(widths);
  return true;
}

std::string TDataBarExpandedReader::symbolAt(std::size_t first, std::size_t& end) {
  const std::size_t count = FRuns.size();
  FFinders.clear();
  std::vector<int> finderPixels;
  // Finders every 21 runs, as many as the row shows (eleven at most).
  for (std::size_t at = first; at + 5 <= count && FFinders.size() < 11; at += kPairRuns) {
    const std::span<const int> runs(FRuns.data() + at, 5);
    const int finder = expandedFinderValue(runs);
    if (finder < 0) {
      break;
    }
    FFinders.push_back(finder);
    finderPixels.push_back(sumOf(runs));
  }
  // The symbol may end after the last finder's left character (an odd number of characters)
  // or after its right one; the sequence and checksum tell.
  while (FFinders.size() >= 2 && !isExpandedFinderSequence(FFinders)) {
    FFinders.pop_back();
    finderPixels.pop_back();
  }
  if (FFinders.size() < 2) {
    return {};
  }
  const std::size_t pairs = FFinders.size();
  const std::size_t lastFinder = first + (pairs - 1) * kPairRuns;
  for (const bool withRight : {true, false}) {
    // The right guard: a one-module run, then one more or the light after the symbol.
    const std::size_t guard = lastFinder + (withRight ? 13 : 5);
    if (guard + 2 > count) {
      continue;
    }
    const int lastPixels = finderPixels.back();
    const bool endsDark = isDark(guard + 1);
    if (!aboutOneModule(FRuns[guard], lastPixels) || FRuns[guard + 1] * 15 * 10 < lastPixels * 4 ||
        (endsDark && !aboutOneModule(FRuns[guard + 1], lastPixels))) {
      continue;
    }
    FValues.clear();
    FWidths.clear();
    bool read = true;
    for (std::size_t pair = 0; pair < pairs && read; ++pair) {
      const std::size_t finder = first + pair * kPairRuns;
      read = readCharacter(finder - 8, false, finderPixels[pair]) &&
             ((pair + 1 == pairs && !withRight) ||
              readCharacter(finder + 5, true, finderPixels[pair]));
    }
    const std::size_t characters = FValues.size();
    if (!read || characters < 4) {
      continue;
    }
    int checksum = 0;
    for (std::size_t c = 1; c < characters; ++c) {
      const int finder = FFinders[c / 2];
      for (std::size_t e = 0; e < 8; ++e) {
        checksum += FWidths[c][e] * expandedWeight(finder, c % 2 == 0, static_cast<int>(e));
      }
    }
    if (FValues[0] != 211 * (static_cast<int>(characters) - 4) + checksum % 211) {
      continue;
    }
    auto text = expandedElementString(std::span<const int>(FValues).subspan(1));
    if (!text) {
      return {};
    }
    end = endsDark ? guard + 2 : guard + 1;
    return *text;
  }
  return {};
}

std::unique_ptr<TReadResult> TDataBarExpandedReader::decodeRow(int rowNumber,
                                                               Common::TBitArray& row,
                                                               const TDecodeHints* hints) {
  const int size = row.Size();
  FEdges.clear();
  FRuns.clear();
  bool dark = size > 0 && row.GetBit(0);
  FFirstDark = dark;
  const bool firstDark = dark;
  for (int x = 0; x < size; dark = !dark) {
    const int next = dark ? row.getNextUnset(x) : row.getNextSet(x);
    FEdges.push_back(x);
    FRuns.push_back(next - x);
    x = next;
  }
  FEdges.push_back(size);
  // The first finder is light first, after the check character, the guard bar and light.
  for (std::size_t first = firstDark ? 11 : 10; first + 5 <= FRuns.size(); first += 2) {
    const std::span<const int> runs(FRuns.data() + first, 5);
    // Its two narrow runs on the right: a cheap test that rules out most windows.
    const int pixels = sumOf(runs);
    if (!aboutOneModule(runs[3], pixels) || !aboutOneModule(runs[4], pixels) ||
        expandedFinderValue(runs) != 0) {
      continue;
    }
    const std::size_t guard = first - 9;
    if (!aboutOneModule(FRuns[guard], pixels) || FRuns[guard - 1] * 15 < pixels) {
      continue;
    }
    std::size_t end = 0;
    std::string text = symbolAt(first, end);
    if (text.empty()) {
      continue;
    }
    auto read = rowResult(std::move(text), {}, TBarcodeFormat::DATABAR_EXPANDED,
                          static_cast<float>(FEdges[guard]), static_cast<float>(FEdges[end]),
                          rowNumber, hints);
    read->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                      TResultMetaData::CreateStringMetadata("]e0"));
    return read;
  }
  return nullptr;
}

}  // namespace tavoli::OneD::DataBar
