// Groups finder-pattern candidates from all over a picture into the triples that may be the
// three corners of one QR symbol.
//
// Takes the candidates of TFinderPatternFinder::findAll; returns plausible triples best-first,
// as indices into the candidates. Costs O(n²) distance tests for n candidates plus
// O(n · neighbours²) triangle tests; the caller bounds n. Allocates only the returned vector and
// a neighbour list per call; owns nothing.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "engine/QrCode/Internal/FinderPattern.h"

namespace tavoli::QrCode::Internal {

// Three candidates that may be one symbol's finder patterns, in the order of
// TFinderPatternInfo: bottom-left, top-left, top-right as they appear in the picture (a
// mirrored symbol's bottom-left and top-right are the other way round when it is printed).
struct TFinderPatternGroup {
  std::array<std::size_t, 3> indices{};
  // Lower is better: how far the triple strays from equal module sizes, equal arms and a
  // right angle at the top-left pattern.
  float score = 0.0f;
};

// Every triple in which the top-left candidate is at a near right angle between two of its
// `neighbours` nearest compatible candidates (module sizes alike, distance fitting a symbol of
// 21 to 177 modules), with arms of similar length: a symbol seen at any turn, mirrored, tilted
// or in moderate perspective. At most `maxGroups`, sorted by score.
[[nodiscard]] std::vector<TFinderPatternGroup> groupFinderPatterns(
    std::span<const IFinderPatternPtr> candidates, std::size_t neighbours, std::size_t maxGroups);

}  // namespace tavoli::QrCode::Internal
