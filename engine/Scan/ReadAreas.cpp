#include "engine/Scan/ReadAreas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tavoli::Scan {
namespace {

Quadrilateral grown(const Quadrilateral& q, float margin) noexcept {
  if (margin <= 0.0f) {
    return q;
  }
  // Grow along the symbol's own axes, not towards the corners: a linear symbol read on a few
  // rows is a long, flat outline, and its unread bar ends lie above and below it. The axes come
  // from the top and bottom edges; the side edges of a symbol read on one row have no length.
  float ux = (q[1].x - q[0].x) + (q[2].x - q[3].x);
  float uy = (q[1].y - q[0].y) + (q[2].y - q[3].y);
  float length = std::hypot(ux, uy);
  if (!(length > 0.0f)) {
    ux = 1.0f;
    uy = 0.0f;
    length = 1.0f;
  }
  ux /= length;
  uy /= length;
  float vx = -uy;
  float vy = ux;
  // v points from the top edge to the bottom one, whichever way the corners wind.
  if ((q[3].x - q[0].x + q[2].x - q[1].x) * vx + (q[3].y - q[0].y + q[2].y - q[1].y) * vy < 0.0f) {
    vx = -vx;
    vy = -vy;
  }
  // Top-left, top-right, bottom-right, bottom-left.
  constexpr std::array<float, 4> kAlongU{-1.0f, 1.0f, 1.0f, -1.0f};
  constexpr std::array<float, 4> kAlongV{-1.0f, -1.0f, 1.0f, 1.0f};
  Quadrilateral out = q;
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].x += margin * (kAlongU[i] * ux + kAlongV[i] * vx);
    out[i].y += margin * (kAlongU[i] * uy + kAlongV[i] * vy);
  }
  return out;
}

bool inside(const Quadrilateral& q, float x, float y) noexcept {
  // Even-odd crossings: any simple quadrilateral, either winding.
  bool in = false;
  for (std::size_t i = 0, j = q.size() - 1; i < q.size(); j = i++) {
    const Point& a = q[i];
    const Point& b = q[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
      in = !in;
    }
  }
  return in;
}

}  // namespace

void TReadAreas::add(const Quadrilateral& outline, float margin) {
  for (const Point& p : outline) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      return;
    }
  }
  FAreas.push_back(grown(outline, margin));
}

bool TReadAreas::contains(float x, float y) const noexcept {
  return std::any_of(FAreas.begin(), FAreas.end(),
                     [x, y](const Quadrilateral& q) { return inside(q, x, y); });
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
    const float last = std::floor(right - 0.5f);
    if (last < 0.0f || first >= static_cast<float>(width) || first > last) {
      continue;
    }
    spans.emplace_back(static_cast<int>(std::max(first, 0.0f)),
                       static_cast<int>(std::min(last, static_cast<float>(width - 1))));
  }
}

}  // namespace tavoli::Scan
