/*
 * Keeps the grown outlines in one list and answers from it by testing each in turn, for a single
 * point or for a whole pixel row.
 */
#include "engine/Scan/ReadAreas.h"

#include <algorithm>
#include <cmath>

#include "engine/Scan/Outline.h"

namespace tavoli::Scan {

void TReadAreas::add(const Quadrilateral& outline, float along, float across) {
  // A NaN or infinite coordinate would reach the casts to int in rowSpans, where the conversion is
  // undefined.
  for (const Point& p : outline) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      return;
    }
  }
  FAreas.push_back(grownOutline(outline, along, across));
}

bool TReadAreas::contains(float x, float y) const noexcept {
  return std::any_of(FAreas.begin(), FAreas.end(),
                     [x, y](const Quadrilateral& q) { return insideOutline(q, x, y); });
}

void TReadAreas::rowSpans(int y, int width, std::vector<std::pair<int, int>>& spans) const {
  spans.clear();
  const float centreY = static_cast<float>(y) + 0.5f;
  for (const Quadrilateral& q : FAreas) {
    // A convex outline meets a horizontal line in one span: from the leftmost to the rightmost
    // edge crossing.
    float left = 0.0f;
    float right = 0.0f;
    bool any = false;
    for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++) {
      const Point& a = q[i];
      const Point& b = q[j];
      // Only an edge with exactly one end below the line counts, so a level edge is skipped and
      // the division by b.y - a.y never meets zero.
      if ((a.y > centreY) == (b.y > centreY)) {
        continue;
      }
      const float x = (b.x - a.x) * (centreY - a.y) / (b.y - a.y) + a.x;
      left = any ? std::min(left, x) : x;
      right = any ? std::max(right, x) : x;
      any = true;
    }
    if (!any) {
      continue;
    }
    // Pixels whose centres lie within [left, right].
    const float first = std::ceil(left - 0.5f);
    // With left 2.3 and right 5.5, first is 2 and last is 5: centres 2.5 to 5.5. An outline
    // passing between two centres gives first > last.
    const float last = std::floor(right - 0.5f);
    if (last < 0.0f || first >= static_cast<float>(width) || first > last) {
      continue;
    }
    spans.emplace_back(static_cast<int>(std::max(first, 0.0f)),
                       static_cast<int>(std::min(last, static_cast<float>(width - 1))));
  }
}

}  // namespace tavoli::Scan
