#include "engine/Scan/Outline.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace tavoli::Scan {

bool insideOutline(const Quadrilateral& outline, float x, float y) noexcept {
  // Even-odd crossings along a horizontal ray.
  bool in = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Point& a = outline[i];
    const Point& b = outline[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
      in = !in;
    }
  }
  return in;
}

Quadrilateral grownOutline(const Quadrilateral& q, float along, float across) noexcept {
  if (along == 0.0f && across == 0.0f) {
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
    out[i].x += along * kAlongU[i] * ux + across * kAlongV[i] * vx;
    out[i].y += along * kAlongU[i] * uy + across * kAlongV[i] * vy;
  }
  return out;
}

Point outlineCentre(const Quadrilateral& outline) noexcept {
  Point centre;
  for (const Point& p : outline) {
    centre.x += p.x / 4.0f;
    centre.y += p.y / 4.0f;
  }
  return centre;
}

bool sameSpot(const Quadrilateral& a, const Quadrilateral& b) noexcept {
  const auto centreWithin = [](const Quadrilateral& points, const Quadrilateral& outline) {
    const float side =
        std::max(std::hypot(outline[1].x - outline[0].x, outline[1].y - outline[0].y),
                 std::hypot(outline[3].x - outline[0].x, outline[3].y - outline[0].y));
    const float margin = 3.0f + 0.05f * side;
    const Quadrilateral around = grownOutline(outline, margin, margin);
    const Point centre = outlineCentre(points);
    return insideOutline(around, centre.x, centre.y);
  };
  return centreWithin(a, b) || centreWithin(b, a);
}

int outlineOrientation(const Quadrilateral& outline) noexcept {
  const double dx = static_cast<double>(outline[1].x) - static_cast<double>(outline[0].x);
  const double dy = static_cast<double>(outline[1].y) - static_cast<double>(outline[0].y);
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) {
    return 0;
  }
  const double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
  const long rounded = std::lround(degrees);
  return static_cast<int>((rounded % 360 + 360) % 360);
}

TBox outlineBox(const Quadrilateral& outline) noexcept {
  TBox box{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
  for (const Point& p : outline) {
    box.left = std::min(box.left, p.x);
    box.right = std::max(box.right, p.x);
    box.top = std::min(box.top, p.y);
    box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

Quadrilateral boundingOutline(const std::vector<Quadrilateral>& outlines) {
  TBox all = outlineBox(outlines.front());
  for (const Quadrilateral& outline : outlines) {
    const TBox box = outlineBox(outline);
    all = {std::min(all.left, box.left), std::min(all.top, box.top), std::max(all.right, box.right),
           std::max(all.bottom, box.bottom)};
  }
  return {Point{all.left, all.top}, Point{all.right, all.top}, Point{all.right, all.bottom},
          Point{all.left, all.bottom}};
}

}  // namespace tavoli::Scan
