#include "engine/Pdf417/Internal/GreyRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "engine/Pdf417/Internal/CodewordTable.h"

namespace tavoli::Pdf417::Internal {

namespace {

// A start pattern, the row's 34 slots and the stop pattern, in modules, and a margin.
constexpr float kLongestRowModules = 17.0F * 36.0F + 8.0F;
constexpr std::size_t kMaxSlots = 34;
// The start pattern, and the stop pattern's first 17 modules (its last bar follows as the
// next codeword's first would).
constexpr std::uint32_t kStartPattern = 0x1FEA8;
constexpr std::uint32_t kStopPattern = 0x1FD14;
// The model's modules: the space before the codeword, its 17, the bar after it.
constexpr int kModelModules = kCodewordModules + 2;
// The mean squared darkness difference a pixel above which a pattern fits poorly.
constexpr float kPoorFit = 0.06F;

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

// The squared distance between the line and a codeword placed at x, kept as the sums it is
// made of: for a pattern b (0/1 a model module), Σ (Σ_j w_ij b_j − o_i)² over the pixels i
// inside the model = oo − 2 Σ_j a_j b_j + Σ_j Σ_k g_jk b_j b_k, where w_ij is how much of
// pixel i module j darkens (the pixel's square aperture blurred by a Gaussian) and o_i the
// pixel's darkness. A pixel sees a few modules either side, so g is kept as a band.
constexpr int kBand = 5;

struct TPlacement {
  std::array<float, kModelModules> linear{};                   // g_jj − 2 a_j
  std::array<std::array<float, kBand>, kModelModules> band{};  // 2 g_j,j+d, d = 1…kBand
  float oo = 0;
  int pixels = 0;
  // How many of the band's diagonals hold anything.
  int bandWidth = 0;
};

// The share of a pixel's light that comes from left of `u` pixels from its centre: the
// integral of its aperture, a pixel-wide square blurred by a Gaussian of `sigma` pixels.
float aperture(float u, float sigma) {
  if (sigma <= 0.0F) {
    return std::clamp(u + 0.5F, 0.0F, 1.0F);
  }
  // ∫Φ = zΦ(z) + φ(z).
  const auto integral = [](float z) {
    const float phi = 0.5F * std::erfc(-z / std::sqrt(2.0F));
    return z * phi + std::exp(-0.5F * z * z) / std::sqrt(2.0F * 3.14159265F);
  };
  return sigma * (integral((u + 0.5F) / sigma) - integral((u - 0.5F) / sigma));
}

TPlacement place(const TDarkLine& line, float x, float m, float sigma) {
  TPlacement p;
  const float begin = x - m;
  const float end = x + static_cast<float>(kCodewordModules + 1) * m;
  // Pixels whose centres lie inside the model.
  const int first = std::max(0, static_cast<int>(std::ceil(begin - 0.5F)) - line.first);
  const int last = std::min(static_cast<int>(line.darkness.size()),
                            static_cast<int>(std::floor(end - 0.5F)) - line.first + 1);
  const float reach = 0.5F + 2.5F * sigma;
  std::array<float, kModelModules> a{};
  std::array<float, kModelModules> g{};
  std::array<float, kBand + 1> w{};
  for (int i = first; i < last; ++i) {
    const float o = line.darkness[at(i)];
    const float centre = static_cast<float>(line.first + i) + 0.5F;
    const int j0 = std::clamp(static_cast<int>(std::floor((centre - reach - begin) / m)), 0,
                              kModelModules - 1);
    const int j1 = std::min({kModelModules - 1, j0 + kBand,
                             static_cast<int>(std::floor((centre + reach - begin) / m))});
    float before = aperture(begin + static_cast<float>(j0) * m - centre, sigma);
    for (int j = j0; j <= j1; ++j) {
      const float after = aperture(begin + static_cast<float>(j + 1) * m - centre, sigma);
      w[at(j - j0)] = after - before;
      before = after;
    }
    for (int j = j0; j <= j1; ++j) {
      const float wj = w[at(j - j0)];
      a[at(j)] += wj * o;
      g[at(j)] += wj * wj;
      for (int k = j + 1; k <= j1; ++k) {
        p.band[at(j)][at(k - j - 1)] += 2 * wj * w[at(k - j0)];
      }
      p.bandWidth = std::max(p.bandWidth, j1 - j);
    }
    p.oo += o * o;
    ++p.pixels;
  }
  for (std::size_t j = 0; j < a.size(); ++j) {
    p.linear[j] = g[j] - 2 * a[j];
  }
  return p;
}

// The squared distance of a 17-module pattern (bit 16 leftmost) at a placement.
float distance(const TPlacement& p, std::uint32_t pattern) {
  // Model modules, leftmost in the highest bit: a space, the pattern, a bar.
  const std::uint32_t bits = (pattern << 1) | 1U;
  float e = p.oo;
  for (int j = 0; j < kModelModules; ++j) {
    const int shift = kModelModules - 1 - j;
    if (((bits >> shift) & 1U) == 0) {
      continue;
    }
    const std::size_t k = at(j);
    e += p.linear[k];
    for (int d = 1; d <= p.bandWidth && d <= shift; ++d) {
      if (((bits >> (shift - d)) & 1U) != 0) {
        e += p.band[k][at(d - 1)];
      }
    }
  }
  return e;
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
};

// The grey values along a line, in its reading frame from `first` (whole pixels).
void sampleLine(const TLuminanceSource& luminances, const TLine& line, int first, int last,
                TGreyBuffers& buffers) {
  const int width = luminances.Width();
  const int height = luminances.Height();
  buffers.line.resize(at(last - first));
  if (line.slope == 0.0F) {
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
    const float part = y - below;
    const int y0 = std::clamp(static_cast<int>(below), 0, height - 1);
    const int y1 = std::min(y0 + 1, height - 1);
    const float v0 = matrix[at(y0) * at(width) + at(px)];
    const float v1 = matrix[at(y1) * at(width) + at(px)];
    buffers.line[at(x - first)] = static_cast<std::uint8_t>(std::lround(v0 + (v1 - v0) * part));
  }
}

// The start pattern's placement and module width that fit the line best near a read's.
struct TStartFit {
  float x = 0;
  float moduleWidth = 0;
  float sigma = 0;
  float perPixel = 0;
};

TStartFit fitStart(const TDarkLine& line, float startX, float moduleWidth) {
  TStartFit best{startX, moduleWidth, 0, 0};
  float bestDistance = 1e30F;
  int pixels = 1;
  for (int s = -8; s <= 8; ++s) {
    const float x = startX + static_cast<float>(s) * 0.125F;
    for (int k = -8; k <= 8; ++k) {
      const float m = moduleWidth * (1.0F + static_cast<float>(k) * 0.01F);
      const TPlacement p = place(line, x, m, 0);
      if (p.pixels == 0) {
        continue;
      }
      const float d = distance(p, kStartPattern);
      if (d < bestDistance) {
        bestDistance = d;
        best = TStartFit{x, m, 0, 0};
        pixels = p.pixels;
      }
    }
  }
  // The blur: the start pattern's five one-module elements tell it. A strong one pulls the
  // sharp model's fit aside, so the place and width are fitted again with it.
  for (const float sigma : {0.3F, 0.5F, 0.7F, 0.9F}) {
    const TPlacement p = place(line, best.x, best.moduleWidth, sigma);
    const float d = distance(p, kStartPattern);
    if (d < bestDistance) {
      bestDistance = d;
      best.sigma = sigma;
    }
  }
  if (best.sigma > 0.0F) {
    const TStartFit sharp = best;
    for (int s = -4; s <= 4; ++s) {
      const float x = sharp.x + static_cast<float>(s) * 0.0625F;
      for (int k = -4; k <= 4; ++k) {
        const float m = sharp.moduleWidth * (1.0F + static_cast<float>(k) * 0.005F);
        const TPlacement p = place(line, x, m, sharp.sigma);
        if (p.pixels == 0) {
          continue;
        }
        const float d = distance(p, kStartPattern);
        if (d < bestDistance) {
          bestDistance = d;
          best.x = x;
          best.moduleWidth = m;
          pixels = p.pixels;
        }
      }
    }
  }
  best.perPixel = bestDistance / static_cast<float>(pixels);
  return best;
}

// Reads one line from the start pattern a read found on it.
TRowRead readGreyRow(const TDarkLine& line, float startX, float moduleWidth, const TLine& where) {
  TRowRead read;
  read.y = where.y;
  read.slope = where.slope;
  read.mirrored = where.mirrored;
  const TStartFit start = fitStart(line, startX, moduleWidth);
  if (start.perPixel > kPoorFit) {
    return read;
  }
  float m = start.moduleWidth;
  read.startX = start.x;
  read.moduleWidth = m;
  float x = start.x + static_cast<float>(kCodewordModules) * m;
  read.endX = x;
  const float lineEnd = static_cast<float>(line.first) + static_cast<float>(line.darkness.size());
  if (x + 2.0F * static_cast<float>(kCodewordModules + 1) * m >= lineEnd) {
    return read;
  }
  // The row's cluster: the one whose nearest characters fit the left row indicator and the
  // codeword after it best. The indicator alone is often read in the wrong cluster when the
  // blur is strong; two codewords rarely are.
  const TCandidates& all = candidates();
  int cluster = 0;
  float bestPair = 1e30F;
  for (int c = 0; c < 3; ++c) {
    const std::span<const std::uint32_t> characters(all[at(c)].data(), kNumberOfCodewords);
    const TGreyMatch indicator = matchGrey(line, x, m, start.sigma, characters);
    const float next =
        (indicator.index >= 0 ? indicator.start : x) + static_cast<float>(kCodewordModules) * m;
    const TGreyMatch after = matchGrey(line, next, m, start.sigma, all[at(c)]);
    if (indicator.distance + after.distance < bestPair) {
      bestPair = indicator.distance + after.distance;
      cluster = c;
    }
  }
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
    // pattern alone, and perspective widens the modules along the row.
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

}  // namespace

TGreyMatch matchGrey(const TDarkLine& line, float x, float moduleWidth, float sigma,
                     std::span<const std::uint32_t> candidates) {
  // Every candidate where the codeword should start; the few nearest then a quarter of a
  // module either way, and the best an eighth either way of where it fits best.
  const TPlacement centre = place(line, x, moduleWidth, sigma);
  if (centre.pixels < kCodewordModules) {
    return {};
  }
  constexpr std::size_t kShortlist = 12;
  std::array<std::pair<float, int>, kShortlist> nearest{};
  nearest.fill({1e30F, -1});
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const float d = distance(centre, candidates[i]);
    if (d < nearest.back().first) {
      nearest.back() = {d, static_cast<int>(i)};
      // Keeps the list sorted: the new entry moves up to its place.
      for (std::size_t k = kShortlist - 1; k > 0 && nearest[k].first < nearest[k - 1].first; --k) {
        std::swap(nearest[k], nearest[k - 1]);
      }
    }
  }
  const int pixels = centre.pixels;
  for (const float shift : {-0.25F, 0.25F}) {
    const float start = x + shift * moduleWidth;
    const TPlacement p = place(line, start, moduleWidth, sigma);
    if (p.pixels < kCodewordModules) {
      continue;
    }
    for (auto& [d, i] : nearest) {
      if (i < 0) {
        continue;
      }
      // Scaled to the centre's pixel count, so that the shifts compare alike.
      const float shifted = distance(p, candidates[at(i)]) * static_cast<float>(pixels) /
                            static_cast<float>(p.pixels);
      d = std::min(d, shifted);
    }
  }
  const auto order = [](const auto& a, const auto& b) {
    return a.first < b.first;
  };
  std::sort(nearest.begin(), nearest.end(), order);
  int bestIndex = nearest[0].second;
  float best = nearest[0].first;
  const float secondBest = nearest[1].first;
  if (bestIndex < 0) {
    return {};
  }
  // Where the best one fits, from the three shifts.
  float bestStart = x;
  float bestPlace = 1e30F;
  for (const float shift : {-0.25F, 0.0F, 0.25F}) {
    const float start = x + shift * moduleWidth;
    const TPlacement p = place(line, start, moduleWidth, sigma);
    if (p.pixels >= kCodewordModules) {
      const float d = distance(p, candidates[at(bestIndex)]) * static_cast<float>(pixels) /
                      static_cast<float>(p.pixels);
      if (d < bestPlace) {
        bestPlace = d;
        bestStart = start;
      }
    }
  }
  for (const float shift : {-0.125F, 0.125F}) {
    const float start = bestStart + shift * moduleWidth;
    const TPlacement p = place(line, start, moduleWidth, sigma);
    if (p.pixels < kCodewordModules) {
      continue;
    }
    const float d = distance(p, candidates[at(bestIndex)]) * static_cast<float>(pixels) /
                    static_cast<float>(p.pixels);
    if (d < bestPlace) {
      bestPlace = d;
      bestStart = start;
    }
  }
  best = std::min(best, bestPlace);
  const float perPixel = best / static_cast<float>(pixels);
  const TGreyMatch found{bestIndex, bestStart, best};
  // A poor fit, or a character that differs from the best by less than a sliver of a
  // module's worth, is left unread: an erasure costs the correction half of a wrong value.
  if (perPixel > kPoorFit || secondBest - best < 0.12F * moduleWidth) {
    return TGreyMatch{-1, x, best};
  }
  return found;
}

void rereadGrey(const TLuminanceSource& luminances, std::span<const TRowRead> reads,
                std::vector<TRowRead>& greyReads, TGreyBuffers& buffers) {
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
  const int width = luminances.Width();
  std::size_t next = 0;
  for (int y = yFrom; y <= yTo; ++y) {
    while (next < buffers.guides.size() && buffers.guides[next]->y < y) {
      ++next;
    }
    const TRowRead& below = *buffers.guides[std::min(next, buffers.guides.size() - 1)];
    const TRowRead& above = *buffers.guides[next == 0 ? 0 : next - 1];
    const float part = below.y == above.y ? 0.0F
                                          : static_cast<float>(y - above.y) /
                                                static_cast<float>(below.y - above.y);
    const float startX = above.startX + (below.startX - above.startX) * part;
    const float m = above.moduleWidth + (below.moduleWidth - above.moduleWidth) * part;
    const TLine where{y, top.slope, top.mirrored, startX - 4.0F * m,
                      startX + kLongestRowModules * m};
    const int first = std::max(0, static_cast<int>(where.from));
    const int last = std::min(width, static_cast<int>(std::ceil(where.to)));
    if (last - first < 2 * kCodewordModules) {
      continue;
    }
    sampleLine(luminances, where, first, last, buffers);
    const auto [dark, light] = levels(buffers.line);
    if (light - dark < 16) {
      continue;
    }
    buffers.darkness.resize(buffers.line.size());
    const float scale = 1.0F / static_cast<float>(light - dark);
    for (std::size_t i = 0; i < buffers.line.size(); ++i) {
      buffers.darkness[i] =
          std::clamp(static_cast<float>(light - buffers.line[i]) * scale, -0.5F, 1.5F);
    }
    TRowRead grey = readGreyRow(TDarkLine{buffers.darkness, first}, startX, m, where);
    if (!grey.slots.empty()) {
      greyReads.push_back(std::move(grey));
    }
  }
}

}  // namespace tavoli::Pdf417::Internal
