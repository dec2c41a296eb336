#include "engine/Pdf417/Internal/GreyRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/Pdf417/Internal/CodewordTable.h"
#include "engine/Pdf417/Internal/GreyMatch.h"

namespace tavoli::Pdf417::Internal {

namespace {

// A start pattern, the row's 34 slots and the stop pattern, in modules, and a margin.
constexpr float kLongestRowModules = 17.0F * 36.0F + 8.0F;
constexpr std::size_t kMaxSlots = 34;
// The stop pattern's first 17 modules (its last bar follows as the
// next codeword's first would).
constexpr std::uint32_t kStopPattern = 0x1FD14;

std::size_t at(int i) noexcept {
  return static_cast<std::size_t>(i);
}

// Each cluster's patterns, then the stop pattern.
using TCandidates = std::array<std::array<std::uint32_t, kNumberOfCodewords + 1>, 3>;

const TCandidates& candidates() {
  static const TCandidates table = [] {
    TCandidates all{};
    for (int c = 0; c < 3; ++c) {
      for (int v = 0; v < kNumberOfCodewords; ++v) {
        all[at(c)][at(v)] = patternOfCodeword(v, c);
      }
      all[at(c)].back() = kStopPattern;
    }
    return all;
  }();
  return table;
}

// The line's dark and light levels between `from` and `to`: its 5th and 95th percentiles.
std::array<int, 2> levels(std::span<const std::uint8_t> line) {
  std::array<int, 256> histogram{};
  for (const std::uint8_t v : line) {
    ++histogram[v];
  }
  const auto percentile = [&histogram](std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t v = 0; v < histogram.size(); ++v) {
      seen += static_cast<std::size_t>(histogram[v]);
      if (seen > count) {
        return static_cast<int>(v);
      }
    }
    return 255;
  };
  return {percentile(line.size() / 20), percentile(line.size() - 1 - line.size() / 20)};
}

// One line of a read's reading frame and how far it reaches.
struct TLine {
  int y = 0;
  float slope = 0;
  bool mirrored = false;
  float from = 0;
  float to = 0;
  // Pixel rows either side averaged in: a row of modules under two pixels is five or six
  // pixels high, and its codewords are only a few grey levels apart under JPEG noise.
  int across = 0;
};

// The grey values along a line, in its reading frame from `first` (whole pixels).
void sampleLine(const TLuminanceSource& luminances, const TLine& line, int first, int last,
                TGreyBuffers& buffers) {
  const int width = luminances.Width();
  const int height = luminances.Height();
  buffers.line.resize(at(last - first));
  if (line.slope == 0.0F && line.across == 0) {
    const std::span<const std::uint8_t> row = luminances.getRow(line.y, buffers.row);
    for (int x = first; x < last; ++x) {
      buffers.line[at(x - first)] = row[at(line.mirrored ? width - 1 - x : x)];
    }
    return;
  }
  const std::span<const std::uint8_t> matrix = luminances.Matrix();
  for (int x = first; x < last; ++x) {
    // The line's y at the pixel, blended from the two rows it passes between.
    const float y = static_cast<float>(line.y) + line.slope * static_cast<float>(x);
    const int px = line.mirrored ? width - 1 - x : x;
    const float below = std::floor(y);
    const float fraction = y - below;
    float sum = 0;
    for (int d = -line.across; d <= line.across; ++d) {
      const int y0 = std::clamp(static_cast<int>(below) + d, 0, height - 1);
      const int y1 = std::clamp(static_cast<int>(below) + d + 1, 0, height - 1);
      const float v0 = matrix[at(y0) * at(width) + at(px)];
      const float v1 = matrix[at(y1) * at(width) + at(px)];
      sum += v0 + (v1 - v0) * fraction;
    }
    buffers.line[at(x - first)] =
        static_cast<std::uint8_t>(std::lround(sum / static_cast<float>(2 * line.across + 1)));
  }
}

// The line's darkness between the line's own dark and light levels, in `buffers`; nullopt
// when the line is too short or too flat to hold a row.
std::optional<TDarkLine> darkLine(const TLuminanceSource& luminances, const TLine& where,
                                  TGreyBuffers& buffers) {
  const int first = std::max(0, static_cast<int>(where.from));
  const int last = std::min(luminances.Width(), static_cast<int>(std::ceil(where.to)));
  if (last - first < 2 * kCodewordModules) {
    return std::nullopt;
  }
  sampleLine(luminances, where, first, last, buffers);
  const auto [dark, light] = levels(buffers.line);
  if (light - dark < 16) {
    return std::nullopt;
  }
  buffers.darkness.resize(buffers.line.size());
  const float scale = 1.0F / static_cast<float>(light - dark);
  for (std::size_t i = 0; i < buffers.line.size(); ++i) {
    buffers.darkness[i] =
        std::clamp(static_cast<float>(light - buffers.line[i]) * scale, -0.5F, 1.5F);
  }
  return TDarkLine{buffers.darkness, first};
}

// The row's cluster: the one whose nearest characters fit the left row indicator (at `x`)
// and the codeword after it best. The indicator alone is often read in the wrong cluster when
// the blur is strong; two codewords rarely are.
int rowCluster(const TDarkLine& line, float x, float m, float sigma) {
  const TCandidates& all = candidates();
  int cluster = 0;
  float bestPair = 1e30F;
  for (int c = 0; c < 3; ++c) {
    const std::span<const std::uint32_t> characters(all[at(c)].data(), kNumberOfCodewords);
    const TGreyMatch indicator = matchGrey(line, x, m, sigma, characters);
    const float next =
        (indicator.index >= 0 ? indicator.start : x) + static_cast<float>(kCodewordModules) * m;
    const TGreyMatch after = matchGrey(line, next, m, sigma, all[at(c)]);
    if (indicator.distance + after.distance < bestPair) {
      bestPair = indicator.distance + after.distance;
      cluster = c;
    }
  }
  return cluster;
}

// Reads one line from the start pattern a read found on it.
TRowRead readGreyRow(const TDarkLine& line, float startX, float moduleWidth, const TLine& where) {
  TRowRead read;
  read.y = where.y;
  read.slope = where.slope;
  read.mirrored = where.mirrored;
  const std::optional<TStartFit> fit = fitStart(line, startX, moduleWidth);
  if (!fit) {
    return read;
  }
  const TStartFit& start = *fit;
  float m = start.moduleWidth;
  read.startX = start.x;
  read.moduleWidth = m;
  float x = start.x + static_cast<float>(kCodewordModules) * m;
  read.endX = x;
  const float lineEnd = static_cast<float>(line.first) + static_cast<float>(line.darkness.size());
  if (x + 2.0F * static_cast<float>(kCodewordModules + 1) * m >= lineEnd) {
    return read;
  }
  const TCandidates& all = candidates();
  const int cluster = rowCluster(line, x, m, start.sigma);
  const std::span<const std::uint32_t> pool(all[at(cluster)]);
  int misses = 0;
  while (read.slots.size() < kMaxSlots && misses < 2 &&
         x + static_cast<float>(kCodewordModules + 1) * m < lineEnd) {
    const TGreyMatch match = matchGrey(line, x, m, start.sigma, pool);
    TRowCodeword slot;
    slot.left = x;
    if (match.index < 0) {
      slot.right = x + static_cast<float>(kCodewordModules) * m;
      x = slot.right;
      ++misses;
      read.slots.push_back(slot);
      continue;
    }
    if (pool[at(match.index)] == kStopPattern) {
      read.stopFound = true;
      read.endX = match.start + 18.0F * m;
      break;
    }
    slot.value = match.index;
    slot.cluster = 3 * cluster;
    slot.left = match.start;
    // The module width from the start pattern to this codeword: a longer base than the start
    // pattern alone, and a label seen at a slant widens the modules along the row.
    const float codewords = static_cast<float>(read.slots.size() + 1);
    m = std::clamp((match.start - start.x) / (static_cast<float>(kCodewordModules) * codewords),
                   0.95F * start.moduleWidth, 1.05F * start.moduleWidth);
    slot.right = match.start + static_cast<float>(kCodewordModules) * m;
    x = slot.right;
    read.endX = x;
    misses = 0;
    read.slots.push_back(slot);
  }
  while (!read.slots.empty() && read.slots.back().value < 0) {
    read.slots.pop_back();
  }
  return read;
}

// Whether the grey row at a wide bar from `x` (in the reading frame) looks like a start pattern
// at `m` pixels a module: light before, the bar dark, its six narrow elements one grey or
// alternating, the three-module space after them light.
bool looksLikeStart(std::span<const std::uint8_t> row, bool mirrored, float x, float m) {
  const int width = static_cast<int>(row.size());
  const auto mean = [&](float from, float to) {
    const int a = static_cast<int>(std::lround(x + from * m));
    const int b = std::max(a + 1, static_cast<int>(std::lround(x + to * m)));
    if (a < 0 || b > width) {
      return -1.0F;
    }
    int sum = 0;
    for (int i = a; i < b; ++i) {
      sum += row[at(mirrored ? width - 1 - i : i)];
    }
    return static_cast<float>(sum) / static_cast<float>(b - a);
  };
  const float light = mean(-1.5F, -0.25F);
  const float dark = mean(1.0F, 7.0F);
  if (light < 0 || dark < 0 || light - dark < 16) {
    return false;
  }
  const float narrow = (mean(8.5F, 13.5F) - dark) / (light - dark);
  const float space = (mean(14.25F, 16.75F) - dark) / (light - dark);
  return narrow > 0.2F && narrow < 0.8F && space > 0.6F;
}

// The module widths a wide black run of `pixels` may stand for: the start pattern's bar of
// eight modules, alone or run together with the blurred narrow elements after it.
constexpr std::array<float, 5> kBarModules = {8.0F, 9.5F, 11.0F, 12.5F, 14.0F};
constexpr int kWidestBar = 20;

}  // namespace

void rereadGrey(const TLuminanceSource& luminances, std::span<const TRowRead> reads,
                std::vector<TRowRead>& greyReads, TGreyBuffers& buffers, int across) {
  if (reads.empty()) {
    return;
  }
  // The reads along the lines most of them follow (straight or slanted), top to bottom.
  const auto straight =
      std::count_if(reads.begin(), reads.end(), [](const TRowRead& r) { return r.slope == 0.0F; });
  const bool slanted = 2 * static_cast<std::size_t>(straight) < reads.size();
  buffers.guides.clear();
  for (const TRowRead& read : reads) {
    if ((read.slope != 0.0F) == slanted && read.mirrored == reads.front().mirrored &&
        read.moduleWidth >= 0.75F) {
      buffers.guides.push_back(&read);
    }
  }
  if (buffers.guides.empty()) {
    return;
  }
  std::stable_sort(buffers.guides.begin(), buffers.guides.end(),
                   [](const TRowRead* a, const TRowRead* b) { return a->y < b->y; });
  const TRowRead& top = *buffers.guides.front();
  const TRowRead& bottom = *buffers.guides.back();
  // Every line from a few rows above the first read to a few below the last: the start pattern
  // lies where the reads on either side put it, a row's lines that found none included.
  const int reach = static_cast<int>(std::ceil(10.0F * top.moduleWidth));
  const int yFrom = std::max(0, top.y - reach);
  const int yTo = std::min(luminances.Height() - 1, bottom.y + reach);
  std::size_t next = 0;
  for (int y = yFrom; y <= yTo; ++y) {
    while (next < buffers.guides.size() && buffers.guides[next]->y < y) {
      ++next;
    }
    const TRowRead& below = *buffers.guides[std::min(next, buffers.guides.size() - 1)];
    const TRowRead& above = *buffers.guides[next == 0 ? 0 : next - 1];
    const float fraction = below.y == above.y ? 0.0F
                                              : static_cast<float>(y - above.y) /
                                                    static_cast<float>(below.y - above.y);
    const float startX = above.startX + (below.startX - above.startX) * fraction;
    const float m = above.moduleWidth + (below.moduleWidth - above.moduleWidth) * fraction;
    // Rows seen in perspective fan out: the slope too is the neighbours' blend.
    const float slope = above.slope + (below.slope - above.slope) * fraction;
    const TLine where{
        y, slope, top.mirrored, startX - 4.0F * m, startX + kLongestRowModules * m, across};
    const std::optional<TDarkLine> line = darkLine(luminances, where, buffers);
    if (!line) {
      continue;
    }
    TRowRead grey = readGreyRow(*line, startX, m, where);
    if (!grey.slots.empty()) {
      greyReads.push_back(std::move(grey));
    }
  }
}

void findGreyStarts(const TLuminanceSource& luminances, std::span<const int> runs, int y,
                    bool mirrored, std::vector<TRowRead>& reads, TGreyBuffers& buffers) {
  const std::span<const std::uint8_t> row = luminances.getRow(y, buffers.row);
  int x = runs.empty() ? 0 : runs[0];
  for (std::size_t i = 1; i + 1 < runs.size(); i += 2) {
    const int bar = runs[i];
    const int before = runs[i - 1];
    const float left = static_cast<float>(x);
    x += bar + runs[i + 1];
    // Only bars of modules under about two and a half pixels: larger ones the black matrix
    // shows whole, and the edges of a matrix symbol's larger modules would line up as starts.
    if (bar < 6 || bar > kWidestBar || (i > 1 && 8 * before < bar)) {
      continue;
    }
    for (const float modules : kBarModules) {
      const float m = static_cast<float>(bar) / modules;
      if (!looksLikeStart(row, mirrored, left, m)) {
        continue;
      }
      // Fitting each candidate on the greyscale would cost more than every other reader's
      // look at a picture without PDF417; rereadGrey fits the start of each line through a
      // group of them that stands on one edge.
      TRowRead start;
      start.y = y;
      start.mirrored = mirrored;
      start.startX = left;
      start.moduleWidth = m;
      reads.push_back(std::move(start));
      break;
    }
  }
}

}  // namespace tavoli::Pdf417::Internal
