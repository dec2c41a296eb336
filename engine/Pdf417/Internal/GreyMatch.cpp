#include "engine/Pdf417/Internal/GreyMatch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "engine/Pdf417/Internal/CodewordTable.h"

namespace tavoli::Pdf417::Internal {

namespace {

// The start pattern as a codeword's 17 modules.
constexpr std::uint32_t kStartPattern = 0x1FEA8;
// The model's modules: the space before the codeword, its 17, the bar after it.
constexpr int kModelModules = kCodewordModules + 2;
// The mean squared darkness difference a pixel above which a pattern fits poorly.
constexpr float kPoorFit = 0.06F;

std::size_t at(int i) noexcept {
  return static_cast<std::size_t>(i);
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

}  // namespace

std::optional<TStartFit> fitStart(const TDarkLine& line, float startX, float moduleWidth) {
  TStartFit best{startX, moduleWidth, 0};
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
        best = TStartFit{x, m, 0};
        pixels = p.pixels;
      }
    }
  }
  // The blur: the start pattern's five one-module elements tell it. A strong one pulls the
  // sharp model's fit aside, so the place and width are fitted again with it.
  for (const float sigma : {0.3F, 0.5F, 0.7F, 0.9F, 1.1F, 1.3F, 1.5F}) {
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
  if (bestDistance / static_cast<float>(pixels) > kPoorFit) {
    return std::nullopt;
  }
  return best;
}

namespace {

// The candidates nearest the line at the centre placement, then each at its best of the
// placements a quarter of a module either way too (distances scaled to the centre's pixel
// count, so that the placements compare alike); nearest first.
constexpr std::size_t kShortlist = 12;
using TShortlist = std::array<std::pair<float, int>, kShortlist>;

TShortlist shortlist(const TDarkLine& line, const TPlacement& centre, float x, float moduleWidth,
                     float sigma, std::span<const std::uint32_t> candidates) {
  TShortlist nearest{};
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
  for (const float shift : {-0.25F, 0.25F}) {
    const TPlacement p = place(line, x + shift * moduleWidth, moduleWidth, sigma);
    if (p.pixels < kCodewordModules) {
      continue;
    }
    for (auto& [d, i] : nearest) {
      if (i >= 0) {
        d = std::min(d, distance(p, candidates[at(i)]) * static_cast<float>(centre.pixels) /
                            static_cast<float>(p.pixels));
      }
    }
  }
  std::sort(nearest.begin(), nearest.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return nearest;
}

// Where one pattern fits best: the best of three placements a quarter of a module apart, then
// an eighth either side of it. `best` gets its distance, scaled to `pixels`.
float bestStart(const TDarkLine& line, float x, float moduleWidth, float sigma,
                std::uint32_t pattern, int pixels, float& best) {
  float bestX = x;
  best = 1e30F;
  const auto tryAt = [&](float start) {
    const TPlacement p = place(line, start, moduleWidth, sigma);
    if (p.pixels < kCodewordModules) {
      return;
    }
    const float d =
        distance(p, pattern) * static_cast<float>(pixels) / static_cast<float>(p.pixels);
    if (d < best) {
      best = d;
      bestX = start;
    }
  };
  for (const float shift : {-0.25F, 0.0F, 0.25F}) {
    tryAt(x + shift * moduleWidth);
  }
  const float coarse = bestX;
  for (const float shift : {-0.125F, 0.125F}) {
    tryAt(coarse + shift * moduleWidth);
  }
  return bestX;
}

}  // namespace

TGreyMatch matchGrey(const TDarkLine& line, float x, float moduleWidth, float sigma,
                     std::span<const std::uint32_t> candidates) {
  // Every candidate where the codeword should start, the few nearest a quarter of a module
  // either way too, and the best placed to an eighth of a module.
  const TPlacement centre = place(line, x, moduleWidth, sigma);
  if (centre.pixels < kCodewordModules) {
    return {};
  }
  const TShortlist nearest = shortlist(line, centre, x, moduleWidth, sigma, candidates);
  const int index = nearest[0].second;
  if (index < 0) {
    return {};
  }
  float placed = 0;
  const float start =
      bestStart(line, x, moduleWidth, sigma, candidates[at(index)], centre.pixels, placed);
  const float best = std::min(nearest[0].first, placed);
  // A poor fit, or a character that differs from the best by less than a sliver of a
  // module's worth, is left unread: an erasure costs the correction half of a wrong value.
  if (best / static_cast<float>(centre.pixels) > kPoorFit ||
      nearest[1].first - best < 0.12F * moduleWidth) {
    return TGreyMatch{-1, x, best};
  }
  return TGreyMatch{index, start, best};
}

}  // namespace tavoli::Pdf417::Internal
