// A symbol's outer edges fitted to the black matrix: each a straight line through the first dark
// pixels met walking in from outside, and the corners where two of them cross.
#pragma once

#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/OutlineVector.h"

namespace tavoli::Datamatrix::Internal {

// Refers to the black matrix, which must outlive it; holds nothing else, so it is cheap to make
// and safe to share between the stages of one outline.
class TEdgeFitter final {
 public:
  explicit TEdgeFitter(const Common::TBitMatrix& image) noexcept : FImage(image) {}

  // Dark at the continuous position p; outside the picture is light.
  [[nodiscard]] bool dark(TVec p) const;

  // Colour changes met along a → b in half-pixel steps, each to a colour that then holds for
  // `minRun` steps (1: every change counts).
  [[nodiscard]] int changesAlong(TVec a, TVec b, int minRun = 1) const;

  // The line of the edge a → b whose outside lies along the unit vector `outward`: the first
  // dark position met walking in from a module and a few pixels outside to a module and a half
  // inside, at up to 64 evenly spaced points of the edge clear of its corners, once the walk has
  // crossed light (the scene may be dark beyond a narrow quiet zone). The outermost of those,
  // to within half a module, are kept and the line fitted again, twice over: the light modules
  // of a timing edge lie a module further in. nullopt when fewer than four points remain.
  [[nodiscard]] std::optional<TLine> fitEdge(TVec a, TVec b, TVec outward, double module) const;

  // The same edge found from inside, for rough corners within half a module of the symbol's
  // (the solid L's): at each point, from half a module inside when that is dark, the last dark
  // position walking out to a module and a few pixels outside; the innermost of those, to
  // within half a module, kept and fitted again, twice over. Light just inside (a timing edge's
  // light modules) gives no point, and the scene beyond a quiet zone a module wide or less
  // only points that lie further out, so a dark line or a neighbour beside the symbol does not
  // pull the edge onto itself. nullopt when fewer than four points remain.
  [[nodiscard]] std::optional<TLine> fitEdgeFromInside(TVec a, TVec b, TVec outward,
                                                       double module) const;

 private:
  const Common::TBitMatrix& FImage;
};

// Where two fitted edges cross; nullopt when they are too near parallel to be edges of one
// symbol.
[[nodiscard]] std::optional<TVec> intersect(const TLine& l1, const TLine& l2);

}  // namespace tavoli::Datamatrix::Internal
