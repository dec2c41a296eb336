#include "engine/Pdf417/Internal/SlantedRows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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

}  // namespace

void rereadSlanted(const Common::TBitMatrix& matrix, std::vector<TRowRead>& reads,
                   std::vector<int>& runs) {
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
  std::vector<TRowRead> added;
  for (const TEdgeGroup& group : groups) {
    if (group.members.size() < 10) {
      continue;
    }
    // startX = a + b·y by least squares.
    double sy = 0;
    double sx = 0;
    double syy = 0;
    double sxy = 0;
    int yMin = reads[group.members.front()].y;
    int yMax = yMin;
    for (const std::size_t i : group.members) {
      const double y = reads[i].y;
      const auto x = static_cast<double>(reads[i].startX);
      sy += y;
      sx += x;
      syy += y * y;
      sxy += x * y;
      yMin = std::min(yMin, reads[i].y);
      yMax = std::max(yMax, reads[i].y);
    }
    const double n = static_cast<double>(group.members.size());
    const double denominator = n * syy - sy * sy;
    if (denominator <= 0) {
      continue;
    }
    const double slope = (n * sxy - sx * sy) / denominator;
    const double intercept = (sx - slope * sy) / n;
    if (std::abs(slope) < 0.015 || std::abs(slope) > 0.36) {
      continue;
    }
    // The start pattern's edge must lie on the line: a ragged fit slants the rows wrongly.
    double residual = 0;
    for (const std::size_t i : group.members) {
      const double d = static_cast<double>(reads[i].startX) - (intercept + slope * reads[i].y);
      residual += d * d;
    }
    if (std::sqrt(residual / n) > 1.0 || yMax - yMin < 20) {
      continue;
    }
    const float b = static_cast<float>(slope);
    const int reach = static_cast<int>(
        std::lround(std::abs(slope) * 40.0 * static_cast<double>(group.moduleWidth) + 10.0));
    for (int y = std::max(0, yMin - reach); y <= std::min(matrix.height() - 1, yMax + reach); ++y) {
      const float xs = static_cast<float>(intercept + slope * y);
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
