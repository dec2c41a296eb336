#include "engine/OneD/DataBar/ExpandedReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "engine/OneD/DataBar/CharacterValue.h"
#include "engine/OneD/DataBar/ExpandedCharacters.h"
#include "engine/OneD/DataBar/ExpandedElementString.h"
#include "engine/OneD/DataBar/RowRuns.h"
#include "engine/ResultMetaData.h"

namespace tavoli::OneD::DataBar {

namespace {

// Runs from one finder to the next: the finder and two characters.
constexpr std::size_t kPairRuns = 21;
// Rows kept for stacked symbols: a few symbols' worth.
constexpr std::size_t kMaxSeen = 48;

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

// Whether the pairs of `partFinders` (with their characters `partValues`) lie in a row of pairs
// `finders` (`values`), read the same way round.
bool continuesRow(std::span<const int> partFinders, std::span<const int> partValues,
                  std::span<const int> finders, std::span<const int> values) {
  const auto at =
      std::search(finders.begin(), finders.end(), partFinders.begin(), partFinders.end());
  if (at == finders.end()) {
    return false;
  }
  const std::size_t first = 2 * static_cast<std::size_t>(at - finders.begin());
  return first + partValues.size() <= values.size() &&
         std::equal(partValues.begin(), partValues.end(),
                    values.begin() + static_cast<std::ptrdiff_t>(first));
}

}  // namespace

bool TDataBarExpandedReader::readCharacter(std::size_t from, bool backwards, int finderPixels,
                                           TFragment& fragment) const {
  std::array<int, 8> runs{};
  std::copy_n(FRow.runs.begin() + static_cast<std::ptrdiff_t>(from), 8, runs.begin());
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
  fragment.values.push_back(value);
  fragment.widths.push_back(widths);
  return true;
}

std::optional<TDataBarExpandedReader::TFragment> TDataBarExpandedReader::fragmentAt(
    std::size_t first) const {
  const std::size_t count = FRow.runs.size();
  if (first < 10 || first + 5 > count) {
    return std::nullopt;
  }
  const int firstPixels = sumOf(std::span<const int>(FRow.runs.data() + first, 5));
  // The left guard: a one-module bar after light, or (a row of inverted colours) a one-module
  // bar and space.
  const std::size_t guard = first - 9;
  if (!aboutOneModule(FRow.runs[guard], firstPixels)) {
    return std::nullopt;
  }
  std::size_t start = guard;
  if (!isDark(guard)) {
    start = guard - 1;
    if (!aboutOneModule(FRow.runs[start], firstPixels) || start == 0) {
      return std::nullopt;
    }
  }
  if (FRow.runs[start - 1] * 15 < firstPixels) {
    return std::nullopt;
  }
  std::vector<int> finders;
  std::vector<int> finderPixels;
  for (std::size_t at = first; at + 5 <= count && finders.size() < kMaxPairs; at += kPairRuns) {
    const std::span<const int> runs(FRow.runs.data() + at, 5);
    const int finder = expandedFinderValue(runs);
    if (finder < 0) {
      break;
    }
    finders.push_back(finder);
    finderPixels.push_back(sumOf(runs));
  }
  // The row may end after any of its finders, with or without that finder's right character:
  // the longest that ends in a right guard and reads.
  for (std::size_t pairs = finders.size(); pairs >= 1; --pairs) {
    const std::size_t lastFinder = first + (pairs - 1) * kPairRuns;
    const int lastPixels = finderPixels[pairs - 1];
    for (const bool withRight : {true, false}) {
      const std::size_t end = lastFinder + (withRight ? 13 : 5);
      if (end + 1 > count) {
        continue;
      }
      // A one-module run, then one more, the light after the symbol or the picture's edge.
      const bool atEdge = end + 1 == count;
      const bool endsDark = !atEdge && isDark(end + 1);
      if (!aboutOneModule(FRow.runs[end], lastPixels) ||
          (!atEdge && FRow.runs[end + 1] * 15 * 10 < lastPixels * 4) ||
          (endsDark && !aboutOneModule(FRow.runs[end + 1], lastPixels))) {
        continue;
      }
      TFragment fragment;
      bool read = true;
      for (std::size_t pair = 0; pair < pairs && read; ++pair) {
        const std::size_t finder = first + pair * kPairRuns;
        read = readCharacter(finder - 8, false, finderPixels[pair], fragment) &&
               ((pair + 1 == pairs && !withRight) ||
                readCharacter(finder + 5, true, finderPixels[pair], fragment));
      }
      if (!read) {
        continue;
      }
      fragment.finders.assign(finders.begin(),
                              finders.begin() + static_cast<std::ptrdiff_t>(pairs));
      fragment.lastAlone = !withRight;
      fragment.from = FRow.edges[start];
      fragment.to = FRow.edges[endsDark ? end + 2 : end + 1];
      fragment.finderPixels = firstPixels;
      return fragment;
    }
  }
  return std::nullopt;
}

std::optional<std::string> TDataBarExpandedReader::symbolText(
    std::span<const TFragment* const> parts) {
  std::vector<int> finders;
  std::vector<int> values;
  std::vector<const std::array<int, 8>*> widths;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const TFragment& part = *parts[i];
    // Only the symbol's last pair may lack its right character.
    if (part.lastAlone && i + 1 < parts.size()) {
      return std::nullopt;
    }
    finders.insert(finders.end(), part.finders.begin(), part.finders.end());
    values.insert(values.end(), part.values.begin(), part.values.end());
    for (const auto& character : part.widths) {
      widths.push_back(&character);
    }
  }
  const std::size_t characters = values.size();
  if (characters < 4 || !isExpandedFinderSequence(finders)) {
    return std::nullopt;
  }
  int checksum = 0;
  for (std::size_t c = 1; c < characters; ++c) {
    const int finder = finders[c / 2];
    for (std::size_t e = 0; e < 8; ++e) {
      checksum += (*widths[c])[e] * expandedWeight(finder, c % 2 == 0, static_cast<int>(e));
    }
  }
  if (values[0] != 211 * (static_cast<int>(characters) - 4) + checksum % 211) {
    return std::nullopt;
  }
  return expandedElementString(std::span<const int>(values).subspan(1));
}

bool TDataBarExpandedReader::mirrorImages(const TFragment& a, const TFragment& b) noexcept {
  // Read the other way round, a finder of one parity shows as its namesake of the other.
  const std::size_t pairs = a.finders.size();
  if (b.finders.size() != pairs || b.values.size() != a.values.size()) {
    return false;
  }
  for (std::size_t i = 0; i < pairs; ++i) {
    if (a.finders[i] != (b.finders[pairs - 1 - i] ^ 1)) {
      return false;
    }
  }
  return std::equal(a.values.begin(), a.values.end(), b.values.rbegin());
}

bool TDataBarExpandedReader::together(const TFragment& a, const TFragment& b) noexcept {
  const int finders = a.finderPixels + b.finderPixels;
  return std::abs(a.finderPixels - b.finderPixels) * 6 <= finders &&
         std::abs(a.row - b.row) * 15 <= 300 * finders;
}

std::optional<std::string> TDataBarExpandedReader::extendChain(TChain& chain,
                                                               const TFragment& here) const {
  const std::span<const TFragment* const> parts(chain.parts.data(), chain.count);
  if (auto text = symbolText(parts); text && chain.usesHere) {
    chain.found.assign(parts.begin(), parts.end());
    return text;
  }
  // Only the symbol's last row may end without its last finder's right character.
  if (chain.count == kMaxPairs || chain.budget <= 0 || parts.back()->lastAlone) {
    return std::nullopt;
  }
  --chain.budget;
  std::vector<int> joined;
  for (const TFragment* part : parts) {
    joined.insert(joined.end(), part->finders.begin(), part->finders.end());
  }
  const std::size_t pairs = joined.size();
  // The rows whose finders continue the sequence so far. A row of pairs reads the same finders
  // either way round (each pair's finders mirror each other), and a row that a tilt crosses at
  // its edge reads short: several rows may fit, and only the checksum tells which one belongs.
  std::vector<const TFragment*> next;
  for (const TFragment& candidate : FSeen) {
    if (candidate.finders.front() == 0 || !together(candidate, *parts.front()) ||
        pairs + candidate.finders.size() > kMaxPairs ||
        std::any_of(parts.begin(), parts.end(),
                    [&](const TFragment* part) { return mirrorImages(*part, candidate); })) {
      continue;
    }
    joined.resize(pairs);
    joined.insert(joined.end(), candidate.finders.begin(), candidate.finders.end());
    if (isExpandedFinderSequencePrefix(joined)) {
      next.push_back(&candidate);
    }
  }
  // The row of this scan first, then the latest seen.
  std::stable_sort(next.begin(), next.end(), [&here](const TFragment* a, const TFragment* b) {
    return (a == &here) != (b == &here) ? a == &here : a->row > b->row;
  });
  const bool usedHere = chain.usesHere;
  for (const TFragment* candidate : next) {
    chain.parts[chain.count++] = candidate;
    chain.usesHere = usedHere || candidate == &here;
    std::optional<std::string> text = extendChain(chain, here);
    --chain.count;
    if (text) {
      return text;
    }
  }
  chain.usesHere = usedHere;
  return std::nullopt;
}

std::optional<std::string> TDataBarExpandedReader::joinedText(
    const TFragment& here, std::vector<const TFragment*>& parts) const {
  // Follow the rows on from each first one: each next one starts where the last one ended in
  // some finder sequence. The sequences share their beginnings, so a chain that makes no symbol
  // may still grow into one.
  TChain chain;
  for (const TFragment& head : FSeen) {
    if (head.finders.front() != 0 || !together(head, here)) {
      continue;
    }
    chain.parts[0] = &head;
    chain.count = 1;
    chain.usesHere = &head == &here;
    if (auto text = extendChain(chain, here)) {
      parts = std::move(chain.found);
      return text;
    }
  }
  return std::nullopt;
}

bool TDataBarExpandedReader::readsAgain(const std::string& text, const TFragment& fragment,
                                        std::span<const TFragment* const> parts) {
  const auto joined = std::find_if(FJoined.begin(), FJoined.end(),
                                   [&](const TJoined& entry) { return entry.text == text; });
  if (joined == FJoined.end()) {
    if (FJoined.size() == kMaxSeen) {
      FJoined.erase(FJoined.begin());
    }
    TJoined entry{text,          {},          fragment.finders,     fragment.values,
                  fragment.from, fragment.to, fragment.finderPixels};
    for (const TFragment* part : parts) {
      entry.rows.emplace_back(part->finders, part->values);
    }
    FJoined.push_back(std::move(entry));
    return true;
  }
  const auto within = [&fragment](const std::vector<int>& finders, const std::vector<int>& values) {
    return continuesRow(fragment.finders, fragment.values, finders, values) ||
           continuesRow(finders, values, fragment.finders, fragment.values);
  };
  // The same stretch of the completing row, or a part of it that a tilted scan line kept (or
  // the whole of a part that completed it).
  if (within(joined->finders, joined->values)) {
    return true;
  }
  // A piece of the same row of pairs, read on other lines: it begins about where the completing
  // piece ends, or ends where it begins (the rows of a stacked symbol lie above each other).
  const int reach = 2 * joined->finderPixels;
  const bool beside = std::abs(fragment.from - joined->to) <= reach ||
                      std::abs(joined->from - fragment.to) <= reach;
  return beside && std::any_of(joined->rows.begin(), joined->rows.end(),
                               [&](const auto& row) { return within(row.first, row.second); });
}

std::unique_ptr<TReadResult> TDataBarExpandedReader::decodeRow(int rowNumber,
                                                               Common::TBitArray& row,
                                                               const TDecodeHints* hints) {
  if (FRow.measure(row)) {
    FSeen.clear();
  }
  for (std::size_t first = 10; first + 5 <= FRow.runs.size(); ++first) {
    const std::span<const int> runs(FRow.runs.data() + first, 5);
    // Two narrow runs at one end: a cheap test that rules out most windows.
    const int pixels = sumOf(runs);
    const bool narrowEnd = aboutOneModule(runs[3], pixels) && aboutOneModule(runs[4], pixels);
    const bool narrowStart = aboutOneModule(runs[0], pixels) && aboutOneModule(runs[1], pixels);
    if ((!narrowEnd && !narrowStart) || expandedFinderValue(runs) < 0) {
      continue;
    }
    std::optional<TFragment> fragment = fragmentAt(first);
    if (!fragment) {
      continue;
    }
    fragment->row = rowNumber;
    const TFragment* parts[] = {&*fragment};
    std::optional<std::string> text = symbolText(parts);
    if (!text) {
      // A row seen again (the scan crosses each row of a symbol several times) moves on.
      const auto same = std::find_if(FSeen.begin(), FSeen.end(), [&](const TFragment& seen) {
        return seen.finders == fragment->finders && seen.values == fragment->values &&
               seen.lastAlone == fragment->lastAlone;
      });
      if (same != FSeen.end()) {
        FSeen.erase(same);
      } else if (FSeen.size() == kMaxSeen) {
        FSeen.erase(FSeen.begin());
      }
      FSeen.push_back(*fragment);
      text = joinedText(FSeen.back(), FParts);
      if (text && !readsAgain(*text, *fragment, FParts)) {
        text.reset();
      }
    }
    if (!text) {
      continue;
    }
    auto read = rowResult(std::move(*text), {}, TBarcodeFormat::DATABAR_EXPANDED,
                          static_cast<float>(fragment->from), static_cast<float>(fragment->to),
                          rowNumber, hints);
    read->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                      TResultMetaData::CreateStringMetadata("]e0"));
    return read;
  }
  return nullptr;
}

}  // namespace tavoli::OneD::DataBar
