#include "engine/OneD/RowReadGroups.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <span>
#include <utility>

namespace tavoli::OneD {
namespace {

// Open groups read on one row only that a weakly checked symbology keeps while they wait for a
// second row; more means the rows are noise.
constexpr std::size_t kMaxUnconfirmed = 8;
// Different add-ons kept per group: a real symbol shows one, a damaged one a few.
constexpr std::size_t kMaxShown = 4;
// The share of a symbol's length that its bars stand tall at the least: rows of one symbol lie
// within it of each other, whatever band between them read nothing.
constexpr float kLeastBarHeight = 0.25f;
// How far the ends of one symbol's reads on either side of a band that read nothing may differ:
// a share of its length (the reads end at pattern centres, which blur moves), and a share of the
// band's height for a symbol tilted by up to 20 degrees (tan 20° = 0.36).
constexpr float kSameEnds = 0.04f;
constexpr float kTiltDrift = 0.36f;

// Bits at positions from … to of one word (0 <= from <= to < 32).
constexpr std::uint32_t wordMask(int from, int to) noexcept {
  const std::uint32_t high = to == 31 ? ~0u : (1u << (to + 1)) - 1u;
  return high & ~((1u << from) - 1u);
}

// The pixel range [from, to] covering [left, right] on a row `size` pixels wide; from > to when
// it misses the row.
std::pair<int, int> pixelSpan(float left, float right, int size) noexcept {
  const float from = std::max(std::floor(left), 0.0f);
  const float to = std::min(std::ceil(right), static_cast<float>(size - 1));
  if (!(from <= to)) {
    return {1, 0};
  }
  return {static_cast<int>(from), static_cast<int>(to)};
}

// Whether `row` shows over [from, to] the bars `read` showed there, give or take a few pixels of
// tilt: a row the reader could not read through blur or a print defect still does, the human-
// readable text under a label and the gap before the next label do not, even where they change
// colour as often.
bool sameBars(const Common::TBitArray& row, const Common::TBitArray& read, int from, int to) {
  constexpr int kMaxShift = 4;
  if (read.Size() != row.Size() || from > to) {
    return false;
  }
  const int width = row.Size();
  int best = to - from + 1;
  for (int shift = -kMaxShift; shift <= kMaxShift; ++shift) {
    int differing = 0;
    for (int x = from; x <= to && differing < best; ++x) {
      const int other = std::clamp(x + shift, 0, width - 1);
      differing += row.GetBit(x) != read.GetBit(other) ? 1 : 0;
    }
    best = std::min(best, differing);
  }
  // A third of the pixels: photographed bars blur and drift by a few pixels between rows.
  return 3 * best <= to - from + 1;
}

}  // namespace

int countTransitions(const Common::TBitArray& row, int from, int to) noexcept {
  if (from >= to) {
    return 0;
  }
  const std::span<const std::uint32_t> bits = row.Bits();
  // Bit j of changes(k) is pixel 32k + j against pixel 32k + j + 1; the pixels counted as the
  // left one of a pair run from `from` to `to` - 1.
  const auto changes = [&bits](std::size_t k) {
    const std::uint32_t next = k + 1 < bits.size() ? bits[k + 1] : 0u;
    return bits[k] ^ ((bits[k] >> 1) | (next << 31));
  };
  const int last = to - 1;
  const auto firstWord = static_cast<std::size_t>(from >> 5);
  const auto lastWord = static_cast<std::size_t>(last >> 5);
  if (firstWord == lastWord) {
    return std::popcount(changes(firstWord) & wordMask(from & 31, last & 31));
  }
  int count = std::popcount(changes(firstWord) & wordMask(from & 31, 31));
  for (std::size_t k = firstWord + 1; k < lastWord; ++k) {
    count += std::popcount(changes(k));
  }
  return count + std::popcount(changes(lastWord) & wordMask(0, last & 31));
}

int firstStretchEnd(const Common::TBitArray& row) {
  // A quiet zone is ten modules or so; no run inside a symbol is wider than four, and the first
  // runs (a start pattern) are all narrow.
  constexpr int kMinRunsBefore = 10;
  constexpr int kWidestShare = 5;  // halves: two and a half times the widest run
  constexpr int kMinQuietZone = 5;
  const int width = row.Size();
  int x = row.getNextSet(0);
  int runs = 0;
  int widest = 0;
  while (x < width) {
    const int darkEnd = row.getNextUnset(x);
    widest = std::max(widest, darkEnd - x);
    if (darkEnd >= width) {
      break;
    }
    const int lightEnd = row.getNextSet(darkEnd);
    const int light = lightEnd - darkEnd;
    runs += 2;
    if (runs >= kMinRunsBefore && light >= kMinQuietZone && 2 * light >= kWidestShare * widest) {
      return lightEnd >= width ? -1 : darkEnd;
    }
    widest = std::max(widest, light);
    x = lightEnd;
  }
  return -1;
}

int nextBarStretch(const Common::TBitArray& row) {
  // A quiet zone is ten modules or so; inside a symbol no run is wider than four modules, and the
  // runs average under two. Until a few runs are seen, a start pattern alone (Code 128's 2 1 1 4)
  // says little of the module, and a light run must be wider still.
  constexpr int kWidestRatio = 2;
  constexpr int kMeanRatio = 3;
  constexpr int kMinQuietZone = 5;
  constexpr int kMinRunsBefore = 6;
  // The shortest symbols (UPC-E, EAN-8) have 17 and 22 bars.
  constexpr int kMinBarsInStretch = 15;
  const int width = row.Size();
  int x = row.getNextSet(0);
  if (x >= width) {
    return -1;
  }
  std::int64_t runTotal = 0;
  int runs = 0;
  int widest = 0;
  int stretchStart = -1;
  int barsInStretch = 0;
  const auto count = [&](int run) {
    runTotal += run;
    ++runs;
    widest = std::max(widest, run);
  };
  while (x < width) {
    const int darkEnd = row.getNextUnset(x);
    count(darkEnd - x);
    if (stretchStart >= 0 && ++barsInStretch >= kMinBarsInStretch) {
      return stretchStart;
    }
    if (darkEnd >= width) {
      break;
    }
    const int lightEnd = row.getNextSet(darkEnd);
    if (lightEnd >= width) {
      break;
    }
    const int light = lightEnd - darkEnd;
    // Before a few runs are seen, only a light run far wider than each of them counts.
    const int widestRatio = runs >= kMinRunsBefore ? kWidestRatio : kMeanRatio;
    if (light >= kMinQuietZone && light >= widestRatio * widest &&
        std::int64_t{light} * runs >= kMeanRatio * runTotal) {
      stretchStart = lightEnd - 1;
      barsInStretch = 0;
      runTotal = 0;
      runs = 0;
      widest = 0;
    } else {
      count(light);
    }
    x = lightEnd;
  }
  return -1;
}

void clearPixels(Common::TBitArray& row, int from, int to) noexcept {
  from = std::max(from, 0);
  to = std::min(to, row.Size() - 1);
  if (from > to) {
    return;
  }
  const std::span<std::uint32_t> bits = row.Bits();
  const auto firstWord = static_cast<std::size_t>(from >> 5);
  const auto lastWord = static_cast<std::size_t>(to >> 5);
  if (firstWord == lastWord) {
    bits[firstWord] &= ~wordMask(from & 31, to & 31);
    return;
  }
  bits[firstWord] &= ~wordMask(from & 31, 31);
  std::fill(bits.begin() + static_cast<std::ptrdiff_t>(firstWord) + 1,
            bits.begin() + static_cast<std::ptrdiff_t>(lastWord), 0u);
  bits[lastWord] &= ~wordMask(0, to & 31);
}

bool TRowReadGroups::onSameLine(const TEnds& above, const TEnds& below) noexcept {
  const float length = above.right - above.left;
  const auto gap = static_cast<float>(below.row - above.row);
  const float slack = kSameEnds * length + kTiltDrift * gap;
  return gap <= kLeastBarHeight * length &&
         std::fabs((below.right - below.left) - length) <= kSameEnds * length &&
         std::fabs(below.left - above.left) <= slack &&
         std::fabs(below.right - above.right) <= slack;
}

void TRowReadGroups::reset(bool needsSecondRow, int middleRow) {
  FNeedsSecondRow = needsSecondRow;
  FMiddleRow = middleRow;
  FOpen.clear();
  FFound.clear();
}

void TRowReadGroups::add(TRowRead read, const Common::TBitArray& rawRow) {
  const TEnds ends{read.row, std::min(read.start, read.end), std::max(read.start, read.end)};
  const bool mirrored = read.start > read.end;
  const std::string& text = read.result->text();
  const TBarcodeFormat format = read.result->format();

  const auto matches = [&](const TGroup& g) {
    return !g.readOnThisRow && g.format == format && g.text == text && ends.left <= g.last.right &&
           g.last.left <= ends.right;
  };
  TGroup* group = nullptr;
  for (TGroup& open : FOpen) {
    if (!open.closed && matches(open)) {
      group = &open;
      break;
    }
  }
  for (std::size_t i = 0; i < FOpen.size() && group == nullptr; ++i) {
    TGroup& resting = FOpen[i];
    if (resting.closed && matches(resting) && onSameLine(resting.last, ends)) {
      resting.closed = false;
      group = &resting;
    }
  }
  if (group == nullptr) {
    if (FNeedsSecondRow &&
        static_cast<std::size_t>(std::count_if(FOpen.begin(), FOpen.end(), [](const TGroup& g) {
          return !g.closed && g.rows == 1;
        })) >= kMaxUnconfirmed) {
      return;
    }
    group = &FOpen.emplace_back();
    group->text = text;
    group->format = format;
    group->first = ends;
    const auto [from, to] = pixelSpan(ends.left, ends.right, rawRow.Size());
    group->transitions = countTransitions(rawRow, from, to);
  }
  group->last = ends;
  group->lastRow = rawRow;
  ++group->rows;
  group->mirroredVotes += mirrored ? 1 : -1;
  group->readOnThisRow = true;

  const int fromMiddle = std::abs(read.row - FMiddleRow);
  if (read.more.empty()) {
    group->plainFromMiddle = std::min(group->plainFromMiddle, fromMiddle);
    if (!group->plain) {
      group->plain = std::move(read.result);
    }
    return;
  }
  for (TShown& shown : group->shown) {
    if (shown.more == read.more) {
      ++shown.rows;
      shown.fromMiddle = std::min(shown.fromMiddle, fromMiddle);
      return;
    }
  }
  if (group->shown.size() < kMaxShown) {
    group->shown.push_back({std::move(read.more), 1, fromMiddle, std::move(read.result)});
  }
}

void TRowReadGroups::endRow(int row, const Common::TBitArray& rawRow) {
  for (TGroup& group : FOpen) {
    if (group.readOnThisRow) {
      group.readOnThisRow = false;
      continue;
    }
    // Counted over the last read's extent, which follows a tilted symbol down the picture.
    const auto [from, to] = pixelSpan(group.last.left, group.last.right, rawRow.Size());
    const int changes = countTransitions(rawRow, from, to);
    // Plain paper ends a symbol for good: identical labels stacked a few rows apart are as many
    // symbols. Only bars that blur or fade for a while may belong to the symbol read beyond them.
    if (changes == 0 ||
        (group.closed && static_cast<float>(row - group.last.row) >
                             kLeastBarHeight * (group.last.right - group.last.left))) {
      finish(group);
      continue;
    }
    if (!group.closed &&
        (2 * changes < group.transitions || !sameBars(rawRow, group.lastRow, from, to))) {
      group.closed = true;
    }
  }
  std::erase_if(FOpen, [](const TGroup& g) { return g.finished; });
}

void TRowReadGroups::closeAll() {
  for (TGroup& group : FOpen) {
    finish(group);
  }
  FOpen.clear();
}

void TRowReadGroups::finish(TGroup& group) {
  group.closed = true;
  group.finished = true;
  if (FNeedsSecondRow && group.rows < 2) {
    return;
  }
  // An add-on counts once two rows agree on it: a short add-on's parity is a weak check, and a
  // row beside a symbol without one can spell one out of print or noise.
  TShown* agreed = nullptr;
  for (TShown& shown : group.shown) {
    if (shown.rows >= 2 && (agreed == nullptr || shown.rows > agreed->rows)) {
      agreed = &shown;
    }
  }
  // The single-symbol scan reads from the middle row outwards and takes the first read as it
  // stands when it shows an add-on; an add-on on a row nearer the middle than every plain read
  // counts here too, so reading every symbol never reads one with less.
  if (agreed == nullptr && !group.shown.empty()) {
    TShown& nearest = *std::min_element(
        group.shown.begin(), group.shown.end(),
        [](const TShown& a, const TShown& b) { return a.fromMiddle < b.fromMiddle; });
    if (nearest.fromMiddle < group.plainFromMiddle) {
      agreed = &nearest;
    }
  }
  std::unique_ptr<TReadResult> result;
  if (agreed != nullptr) {
    result = std::move(agreed->result);
  } else if (group.plain) {
    result = std::move(group.plain);
  } else {
    // Every row that read it showed an add-on, but never the same one twice: the first.
    result = std::move(group.shown.front().result);
  }

  const TEnds& top = group.first;
  const TEnds& bottom = group.last;
  const auto at = [](float x, int row) {
    return Point{x, static_cast<float>(row)};
  };
  Quadrilateral outline{};
  if (group.mirroredVotes > 0) {
    // Upside down: the symbol's own top-left is the picture's bottom-right.
    outline = {at(bottom.right, bottom.row), at(bottom.left, bottom.row), at(top.left, top.row),
               at(top.right, top.row)};
  } else {
    outline = {at(top.left, top.row), at(top.right, top.row), at(bottom.right, bottom.row),
               at(bottom.left, bottom.row)};
  }
  FFound.push_back({std::move(result), outline});
}

}  // namespace tavoli::OneD
