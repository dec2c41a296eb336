#include "engine/Pdf417/Internal/SlantedRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace tavoli::Pdf417::Internal {

namespace {

// A start pattern, the row's 34 slots and the stop pattern, in modules, and a margin.
constexpr float kLongestRowModules = 17.0F * 36.0F + 8.0F;
// Row slopes tried, in steps of a hundredth up to about 31°: a line off by a hundredth drifts a
// module over a hundred, about the width of a symbol of four columns, well within a row.
constexpr int kSlopeSteps = 60;
constexpr float kSlopeStep = 0.01F;
// Lines through each half of the start edge that vote for a row slope.
constexpr int kVotingLines = 6;
// Start patterns found on the greyscale are fitted to a fraction of a pixel: a few rows of the
// smallest symbol (three rows of three modules, 1.6 pixels each) show where its edge runs.
constexpr std::size_t kFewestGreyStarts = 6;
constexpr int kShortestGreyEdge = 10;

struct TEdgeGroup {
  std::vector<std::size_t> members;
  bool mirrored = false;
  float lastStartX = 0;
  float moduleWidth = 0;
  int lastY = 0;
};

// A line through the symbol in the reading frame, y = y0 + slope · (x − x0), looked at over
// [from, to); what lies before `from` counts as white.
struct TSlantedLine {
  float y0 = 0;
  float x0 = 0;
  float slope = 0;
  int from = 0;
  int to = 0;
};

// The runs along a line, white first, in the reading frame.
void slantedRuns(const Common::TBitMatrix& matrix, bool mirrored, const TSlantedLine& line,
                 std::vector<int>& runs) {
  runs.clear();
  const int width = matrix.width();
  const int height = matrix.height();
  const int from = std::clamp(line.from, 0, width);
  const int to = std::clamp(line.to, from, width);
  bool black = false;
  int run = from;
  // Half a pixel added, so that truncating rounds to the nearest row; above the picture it
  // stays below zero.
  float along = line.y0 + line.slope * (static_cast<float>(from) - line.x0) + 0.5F;
  for (int x = from; x < to; ++x, along += line.slope) {
    const int y = along < 0 ? -1 : static_cast<int>(along);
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
std::vector<TEdgeGroup> groupByStartEdge(std::span<const TRowRead> reads) {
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

// The least-squares line through a group's starts, when it is not slanted so much that pixel
// rows would cross codewords, long and straight (a ragged fit places lines wrongly).
std::optional<TStartEdge> fitStartEdge(const TEdgeGroup& group, std::span<const TRowRead> reads,
                                       int shortest) {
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
  if (std::abs(edge.slope) > 0.36) {
    return std::nullopt;
  }
  double residual = 0;
  for (const std::size_t i : group.members) {
    const double d =
        static_cast<double>(reads[i].startX) - (edge.intercept + edge.slope * reads[i].y);
    residual += d * d;
  }
  if (std::sqrt(residual / n) > 1.0 || edge.yMax - edge.yMin < shortest) {
    return std::nullopt;
  }
  return edge;
}

// Lines from the start edge across the symbol, and what reading along them gives.
class TLineReader {
 public:
  TLineReader(const Common::TBitMatrix& matrix, const TEdgeGroup& group, const TStartEdge& edge,
              std::vector<int>& runs)
      : FMatrix(matrix), FGroup(group), FEdge(edge), FRuns(runs) {}

  // Appends the reads of the line that leaves the start edge at row `y` with `slope`.
  void read(float y, float slope, std::vector<TRowRead>& reads) {
    const float m = FGroup.moduleWidth;
    const auto xs = static_cast<float>(FEdge.intercept + FEdge.slope * static_cast<double>(y));
    const TSlantedLine line{y, xs, slope, static_cast<int>(xs - 6.0F * m),
                            static_cast<int>(std::ceil(xs + kLongestRowModules * m))};
    slantedRuns(FMatrix, FGroup.mirrored, line, FRuns);
    // The line's y where x is 0, as TRowRead keeps it.
    const int yAtZero = static_cast<int>(std::lround(y - slope * xs));
    const std::size_t first = reads.size();
    readRow(FRuns, yAtZero, FGroup.mirrored, reads);
    for (std::size_t k = first; k < reads.size(); ++k) {
      reads[k].slope = slope;
    }
  }

  // How many codewords the lines leaving the edge at `ys` read with `slope`.
  int codewordsRead(std::span<const float> ys, float slope) {
    int count = 0;
    for (const float y : ys) {
      FScratch.clear();
      read(y, slope, FScratch);
      for (const TRowRead& r : FScratch) {
        count += static_cast<int>(std::count_if(
            r.slots.begin(), r.slots.end(), [](const TRowCodeword& c) { return c.value >= 0; }));
      }
    }
    return count;
  }

 private:
  const Common::TBitMatrix& FMatrix;
  const TEdgeGroup& FGroup;
  const TStartEdge& FEdge;
  std::vector<int>& FRuns;
  std::vector<TRowRead> FScratch;
};

// The row slope that reads the most codewords along lines leaving the edge between rows `from`
// and `to`; of equals, the one nearest square to the edge (a symbol turned, not sheared). Every
// other slope is tried on every other line first, then the best one's neighbours on all.
float bestRowSlope(TLineReader& lines, const TStartEdge& edge, float from, float to) {
  std::array<float, kVotingLines> ys{};
  for (std::size_t k = 0; k < ys.size(); ++k) {
    ys[k] = from + (to - from) * (static_cast<float>(k) + 0.5F) / static_cast<float>(ys.size());
  }
  std::array<float, kVotingLines / 2> fewer{};
  for (std::size_t k = 0; k < fewer.size(); ++k) {
    fewer[k] = ys[2 * k + 1];
  }
  const auto square = static_cast<float>(-edge.slope);
  float best = 0;
  int bestCount = -1;
  const auto consider = [&](int step, std::span<const float> at) {
    const float slope = static_cast<float>(step) * kSlopeStep;
    const int count = lines.codewordsRead(at, slope);
    if (count > bestCount ||
        (count == bestCount && std::abs(slope - square) < std::abs(best - square))) {
      bestCount = count;
      best = slope;
    }
  };
  for (int k = -kSlopeSteps; k <= kSlopeSteps; k += 2) {
    consider(k, fewer);
  }
  const int coarse = static_cast<int>(std::lround(best / kSlopeStep));
  bestCount = -1;
  for (int k = std::max(-kSlopeSteps, coarse - 1); k <= std::min(kSlopeSteps, coarse + 1); ++k) {
    consider(k, ys);
  }
  return best;
}

}  // namespace

void rereadSlanted(const Common::TBitMatrix& matrix, std::span<const TRowRead> reads,
                   std::vector<TRowRead>& added, std::vector<int>& runs) {
  for (const TEdgeGroup& group : groupByStartEdge(reads)) {
    if (group.members.size() < 10) {
      continue;
    }
    const std::optional<TStartEdge> edge = fitStartEdge(group, reads, 20);
    if (!edge) {
      continue;
    }
    // Each half of the edge votes for its own slope: seen in perspective, the rows fan out.
    TLineReader lines(matrix, group, *edge, runs);
    const auto top = static_cast<float>(edge->yMin);
    const auto bottom = static_cast<float>(edge->yMax);
    const float middle = (top + bottom) / 2;
    const float topSlope = bestRowSlope(lines, *edge, top, middle);
    const float bottomSlope = bestRowSlope(lines, *edge, middle, bottom);
    if (topSlope == 0.0F && bottomSlope == 0.0F) {
      continue;  // the pixel rows read along these already
    }
    const float topY = (3 * top + bottom) / 4;
    const float bottomY = (top + 3 * bottom) / 4;
    const int reach = static_cast<int>(std::lround(
        std::max(std::abs(topSlope), std::abs(bottomSlope)) * 40.0F * group.moduleWidth + 10.0F));
    for (int y = std::max(0, edge->yMin - reach);
         y <= std::min(matrix.height() - 1, edge->yMax + reach); ++y) {
      const float fraction = (static_cast<float>(y) - topY) / (bottomY - topY);
      lines.read(static_cast<float>(y), topSlope + (bottomSlope - topSlope) * fraction, added);
    }
  }
}

void squareToEdge(std::span<const TRowRead> starts, std::vector<std::vector<TRowRead>>& symbols) {
  for (const TEdgeGroup& group : groupByStartEdge(starts)) {
    if (group.members.size() < kFewestGreyStarts) {
      continue;
    }
    const std::optional<TStartEdge> edge = fitStartEdge(group, starts, kShortestGreyEdge);
    if (!edge) {
      continue;
    }
    const auto slope = static_cast<float>(-edge->slope);
    // A start fitted from a wrong first guess of its width fits a width of its own: the
    // group's median is every line's.
    std::vector<float> widths;
    for (const std::size_t i : group.members) {
      widths.push_back(starts[i].moduleWidth);
    }
    std::nth_element(widths.begin(),
                     widths.begin() + static_cast<std::ptrdiff_t>(widths.size() / 2), widths.end());
    const float moduleWidth = widths[widths.size() / 2];
    symbols.emplace_back();
    for (const std::size_t i : group.members) {
      const TRowRead& start = starts[i];
      TRowRead guide;
      guide.y = static_cast<int>(std::lround(static_cast<float>(start.y) - slope * start.startX));
      guide.mirrored = start.mirrored;
      guide.slope = slope;
      guide.startX = start.startX;
      guide.moduleWidth = moduleWidth;
      symbols.back().push_back(std::move(guide));
    }
  }
}

}  // namespace tavoli::Pdf417::Internal
