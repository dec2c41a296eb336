#include "engine/OneD/CodabarReader.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace tavoli::OneD {

namespace {

constexpr std::string_view kAlphabet = "0123456789-$:/.+ABCD";

// The wide elements of each character, bit 6 = first bar, in the order of kAlphabet. Digits,
// "-" and "$" have one wide bar and one wide space, ":/.+" three wide bars, A-D one wide bar
// and two wide spaces.
constexpr std::array<std::uint8_t, 20> kCharacterEncodings{0x03, 0x06, 0x09, 0x60, 0x12, 0x42, 0x21,
                                                           0x24, 0x30, 0x48, 0x0C, 0x18, 0x45, 0x51,
                                                           0x54, 0x15, 0x1A, 0x29, 0x0B, 0x0E};

constexpr std::array<char, 128> kCharacterOfPattern = [] {
  std::array<char, 128> table{};
  for (std::size_t i = 0; i < kCharacterEncodings.size(); ++i) {
    table[kCharacterEncodings[i]] = kAlphabet[i];
  }
  return table;
}();

constexpr bool isStartStop(char c) noexcept {
  return c >= 'A' && c <= 'D';
}

// Narrow and wide means of a group of runs split at `narrowCount` of its sorted widths, in
// twelfths of a pixel (exact for groups of one to four).
struct TSplit {
  int narrow12 = 0;
  int wide12 = 0;
};

template <std::size_t N>
TSplit splitMeans(const std::array<int, N>& sorted, std::size_t narrowCount) {
  int narrowSum = 0;
  int wideSum = 0;
  for (std::size_t i = 0; i < N; ++i) {
    (i < narrowCount ? narrowSum : wideSum) += sorted[i];
  }
  return {narrowSum * 12 / static_cast<int>(narrowCount),
          wideSum * 12 / static_cast<int>(N - narrowCount)};
}

// Wide over narrow between 1.5 and 5: below that a blurred narrow run and a wide one are one
// width, above it the runs are not one symbol's.
bool plausibleRatio(const TSplit& split) noexcept {
  return split.wide12 * 2 >= split.narrow12 * 3 && split.wide12 <= split.narrow12 * 5;
}

}  // namespace

char TCodabarReader::characterOf(std::span<const int> runs) noexcept {
  std::array<int, 4> bars{runs[0], runs[2], runs[4], runs[6]};
  std::array<int, 3> spaces{runs[1], runs[3], runs[5]};
  std::sort(bars.begin(), bars.end());
  std::sort(spaces.begin(), spaces.end());

  // One wide bar or three: the split sits at the larger ratio between neighbouring widths.
  const bool threeWideBars = bars[1] * bars[2] > bars[0] * bars[3];
  const std::size_t narrowBars = threeWideBars ? 1 : 3;
  const int maxNarrowBar = bars[narrowBars - 1];
  const TSplit barSplit = splitMeans(bars, narrowBars);
  if (bars[narrowBars] == maxNarrowBar || maxNarrowBar > 2 * bars[0] || !plausibleRatio(barSplit)) {
    return '\0';
  }

  int maxNarrowSpace = spaces[2];
  if (threeWideBars) {
    // Every space narrow: each below the bars' threshold and not far off their narrow width.
    if (maxNarrowSpace * 24 >= barSplit.narrow12 + barSplit.wide12 ||
        spaces[0] * 36 < barSplit.narrow12 || spaces[2] > 2 * spaces[0] + 1) {
      return '\0';
    }
  } else {
    // One wide space or two, split like the bars.
    const std::size_t narrowSpaces = spaces[1] * spaces[1] > spaces[0] * spaces[2] ? 1 : 2;
    maxNarrowSpace = spaces[narrowSpaces - 1];
    const TSplit spaceSplit = splitMeans(spaces, narrowSpaces);
    if (spaces[narrowSpaces] == maxNarrowSpace || maxNarrowSpace > 2 * spaces[0] ||
        !plausibleRatio(spaceSplit)) {
      return '\0';
    }
    // Print gain moves bars and spaces apart, but not by more than this.
    if (spaceSplit.wide12 * 5 < barSplit.wide12 * 2 ||
        spaceSplit.wide12 * 2 > barSplit.wide12 * 5) {
      return '\0';
    }
  }

  int pattern = 0;
  for (std::size_t i = 0; i < 7; ++i) {
    const int limit = (i & 1) == 0 ? maxNarrowBar : maxNarrowSpace;
    pattern = (pattern << 1) | (runs[i] > limit ? 1 : 0);
  }
  return kCharacterOfPattern[static_cast<std::size_t>(pattern)];
}

bool TCodabarReader::verifyCheckCharacter(std::string_view text) noexcept {
  std::size_t total = 0;
  for (const char c : text) {
    const std::size_t value = kAlphabet.find(c);
    if (value == std::string_view::npos) {
      return false;
    }
    total += value;
  }
  return total % 16 == 0;
}

int TCodabarReader::readSymbol(std::size_t first) {
  FText.clear();
  int previousWidth = 0;
  for (std::size_t at = first; at + 7 <= FRuns.size(); at += 8) {
    const std::span<const int> runs(FRuns.data() + at, 7);
    const char c = characterOf(runs);
    if (c == '\0') {
      return -1;
    }
    // Neighbouring characters are printed at one size; a tilt or a curve changes it slowly.
    const int width = std::accumulate(runs.begin(), runs.end(), 0);
    if (previousWidth != 0 && (width * 2 > previousWidth * 3 || width * 3 < previousWidth * 2)) {
      return -1;
    }
    FText.push_back(c);
    if (at != first && isStartStop(c)) {
      return static_cast<int>(at);
    }
    // The gap between characters is narrow, or a little wider from a loose printer; a quiet
    // zone ends the symbol, and there must be a stop character before it.
    if (at + 8 >= FRuns.size() || FRuns[at + 7] * 3 > width) {
      return -1;
    }
    previousWidth = width;
  }
  return -1;
}

std::unique_ptr<TReadResult> TCodabarReader::decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) {
  FEdges.clear();
  FRuns.clear();
  const int size = row.Size();
  bool dark = true;
  for (int x = row.getNextSet(0); x < size; dark = !dark) {
    const int next = dark ? row.getNextUnset(x) : row.getNextSet(x);
    FEdges.push_back(x);
    FRuns.push_back(next - x);
    x = next;
  }
  FEdges.push_back(size);

  for (std::size_t first = 0; first + 7 <= FRuns.size(); first += 2) {
    // A quiet zone of half a character or more before the start, or the row's edge.
    const int startWidth = FEdges[first + 7] - FEdges[first];
    if (first != 0 && FRuns[first - 1] * 2 < startWidth) {
      continue;
    }
    if (!isStartStop(characterOf(std::span<const int>(FRuns.data() + first, 7)))) {
      continue;
    }
    const int stopRun = readSymbol(first);
    if (stopRun < 0) {
      continue;
    }
    const auto stop = static_cast<std::size_t>(stopRun);
    const int stopWidth = FEdges[stop + 7] - FEdges[stop];
    const bool reachesEdge = stop + 8 >= FRuns.size();
    if (!reachesEdge && FRuns[stop + 7] * 2 < stopWidth) {
      continue;
    }
    if (static_cast<int>(FText.size()) - 2 < kMinDataCharacters) {
      continue;
    }
    if (FUsingCheckDigit) {
      if (!verifyCheckCharacter(FText)) {
        continue;
      }
      FText.erase(FText.size() - 2, 1);
    }
    std::string text = FReturnStartEnd ? FText : FText.substr(1, FText.size() - 2);
    return rowResult(std::move(text), {}, TBarcodeFormat::CODABAR,
                     centreOf(FEdges[first], FEdges[first + 7]),
                     centreOf(FEdges[stop], FEdges[stop + 7]), rowNumber, hints);
  }
  return nullptr;
}

}  // namespace tavoli::OneD
