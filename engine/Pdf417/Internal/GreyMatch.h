// A PDF417 codeword matched against a grey line: every candidate character drawn at the row's
// module width (each pixel darkened by the share of it the bars cover, the pixel's aperture
// blurred by a Gaussian), the one nearest the line in least squares kept.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace tavoli::Pdf417::Internal {

// A grey line in its reading frame: how dark each pixel is (0 the line's light level, 1 its
// dark level), pixel i covering [first + i, first + i + 1).
struct TDarkLine {
  std::span<const float> darkness;
  int first = 0;
};

// The best of `candidates` (17-module patterns, leftmost module in bit 16, bars 1) for the
// codeword that starts near `x` (within three eighths of a module) at `moduleWidth` pixels a
// module and blurred by `sigma` pixels, with the space before it and the bar after it taken
// as known. Returns the index of the
// best, or −1 when it fits the line poorly or a different pattern fits nearly as well; where
// the best one starts; and how far it is from the line (the squared differences' sum, large
// when the line holds too little there).
struct TGreyMatch {
  int index = -1;
  float start = 0;
  float distance = 1e30F;
};

[[nodiscard]] TGreyMatch matchGrey(const TDarkLine& line, float x, float moduleWidth, float sigma,
                                   std::span<const std::uint32_t> candidates);

// Where a start pattern lies on the line, its module width and the blur (`sigma`, pixels),
// fitted within a pixel of `startX` and 8 % of `moduleWidth`; nullopt when it fits poorly.
struct TStartFit {
  float x = 0;
  float moduleWidth = 0;
  float sigma = 0;
};

[[nodiscard]] std::optional<TStartFit> fitStart(const TDarkLine& line, float startX,
                                                float moduleWidth);

}  // namespace tavoli::Pdf417::Internal
