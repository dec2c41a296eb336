#include "engine/Pdf417/Internal/SlantedRows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace tavoli::Pdf417::Internal {

namespace {

struct TEdgeGroup {
  std::vector<std::size_t> members;
  bool mirrored = false;
  float lastStartX = 0;
  float moduleWidth = 0;
  int lastY = 0;
};

// The runs along y(x) = y0 − b·(x − xs), white first, in the reading frame.
void slantedRuns(const Common::TBitMatrix& matrix, bool mirrored, float y0, float xs, float b,
                 std::vector<int>& runs) {
  runs.clear();
  const int width = matrix.width();
  const int height = matrix.height();
  bool black = false;
  int run = 0;
  for (int x = 0; x < width; ++x) {
    const int y = static_cast<int>(std::lround(y0 - b * (static_cast<float>(x) - xs)));
    const bool pixel = y >= 0 && y < height && matrix.getBit(mirrored ? width - 1 - x : x, y);
    if (pixel != black) {
      runs.push_back(run);
      run = 0;
      black = pixel;
    }
    ++run;
  }
  runs.push_back(run);
}

// The reads grouped by start edge, top to bottom: a read joins the group whose last start it
// continues (the same way round, close along the row and a few rows below).
std::vector<TEdgeGroup> groupByStartEdge(const std::vector<TRowRead>& reads) {
  std::vector<std::size_t> order(reads.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(),
                   [&reads](std::size_t a, std::size_t b) { return reads[a].y < reads[b].y; });
  std::vector<TEdgeGroup> groups;
  for (const std::size_t i : order) {
    const TRowRead& read = reads[i];
    TEdgeGroup* home = nullptr;
    for (TEdgeGroup& group : groups) {
      const float m = group.moduleWidth;
      if (group.mirrored == read.mirrored &&
          std::abs(read.startX - group.lastStartX) <= std::max(3.0F, 3.0F * m) &&
          static_cast<float>(read.y - group.lastY) <= std::max(6.0F, 10.0F * m)) {
        home = &group;
        break;
      }
    }
    if (home == nullptr) {
      groups.emplace_back();
      home = &groups.back();
      home->mirrored = read.mirrored;
      home->moduleWidth = read.moduleWidth;
    }
    home->members.push_back(i);
    home->lastStartX = read.startX;
    home->lastY = read.y;
  }
  return groups;
}

// The start edge of a group as the line startX = intercept + slope · y, over rows yMin to yMax.
struct TStartEdge {
  double slope = 0;
  double intercept = 0;
  int yMin = 0;
  int yMax = 0;
};

// The least-squares line through a group's starts, when it is slanted enough to matter, not so
// much that rows would cross codewords, long and straight (a ragged fit slants rows wrongly).
std::optional<TStartEdge> fitStartEdge(const TEdgeGroup& group,
                                       const std::vector<TRowRead>& reads) {
  double sy = 0;
  double sx = 0;
  double syy = 0;
  double sxy = 0;
  TStartEdge edge{0, 0, reads[group.members.front()].y, reads[group.members.front()].y};
  for (const std::size_t i : group.members) {
    const double y = reads[i].y;
    const auto x = static_cast<double>(reads[i].startX);
    sy += y;
    sx += x;
    syy += y * y;
    sxy += x * y;
    edge.yMin = std::min(edge.yMin, reads[i].y);
    edge.yMax = std::max(edge.yMax, reads[i].y);
  }
  const double n = static_cast<double>(group.members.size());
  const double denominator = n * syy - sy * sy;
  if (denominator <= 0) {
    return std::nullopt;
  }
  edge.slope = (n * sxy - sx * sy) / denominator;
  edge.intercept = (sx - edge.slope * sy) / n;
  if (std::abs(edge.slope) < 0.015 || std::abs(edge.slope) > 0.36) {
    return std::nullopt;
  }
  double residual = 0;
  for (const std::size_t i : group.members) {
    const double d =
        static_cast<double>(reads[i].startX) - (edge.intercept + edge.slope * reads[i].y);
    residual += d * d;
  }
  if (std::sqrt(residual / n) > 1.0 || edge.yMax - edge.yMin < 20) {
    return std::nullopt;
  }
  return edge;
}

}  // namespace

void rereadSlanted(const Common::TBitMatrix& matrix, std::vector<TRowRead>& reads,
                   std::vector<int>& runs) {
  std::vector<TRowRead> added;
  for (const TEdgeGroup& group : groupByStartEdge(reads)) {
    if (group.members.size() < 10) {
      continue;
    }
    const std::optional<TStartEdge> edge = fitStartEdge(group, reads);
    if (!edge) {
      continue;
    }
    const float b = static_cast<float>(edge->slope);
    const int reach = static_cast<int>(
        std::lround(std::abs(edge->slope) * 40.0 * static_cast<double>(group.moduleWidth) + 10.0));
    for (int y = std::max(0, edge->yMin - reach);
         y <= std::min(matrix.height() - 1, edge->yMax + reach); ++y) {
      const float xs = static_cast<float>(edge->intercept + edge->slope * y);
      slantedRuns(matrix, group.mirrored, static_cast<float>(y), xs, b, runs);
      // The line's y where x is 0, as TRowRead keeps it.
      const int yAtZero = static_cast<int>(std::lround(static_cast<float>(y) + b * xs));
      const std::size_t first = added.size();
      readRow(runs, yAtZero, group.mirrored, added);
      for (std::size_t k = first; k < added.size(); ++k) {
        added[k].slope = -b;
      }
    }
  }
  for (TRowRead& read : added) {
    reads.push_back(std::move(read));
  }
}

}  // namespace tavoli::Pdf417::Internal
