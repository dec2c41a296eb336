/*
 * Turns separate row reads into codeword grids by voting in stages, so that single misread rows
 * are outvoted. assembleSymbols walks the reads from top to bottom, gathers them into groups and
 * hands groups of two or more to gridOfGroup. There voteShape has to settle the size first,
 * because voteCells needs the column count to find right indicators and cell positions;
 * chooseCells then turns the counts into codewords and erasures. The groups point into the
 * caller's read vector, which must not change until the grids are built.
 */
#include "engine/Pdf417/Internal/SymbolGrid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

namespace tavoli::Pdf417::Internal {

namespace {

std::size_t at(int i) noexcept {
  return static_cast<std::size_t>(i);
}

// Votes for small values.
template <std::size_t N>
struct TVotes {
  std::array<int, N> counts{};

  // Values outside 0 to N − 1 are dropped, so an info of 27 to 29, which would make level 9, casts
  // no vote in the nine levels.
  void add(int value) {
    if (value >= 0 && at(value) < N) {
      ++counts[at(value)];
    }
  }

  // Gives −1 when nothing was counted. A tie goes to the smaller value, as max_element stops at
  // the first maximum.
  [[nodiscard]] int best() const {
    const auto it = std::max_element(counts.begin(), counts.end());
    return *it == 0 ? -1 : static_cast<int>(it - counts.begin());
  }
};

// Reads taken to cross one symbol. lastStartX and lastY come from the read added last and
// moduleWidth is a running average, so a group can follow a start edge that drifts from row to
// row.
struct TGroup {
  std::vector<const TRowRead*> reads;
  float lastStartX = 0;
  float moduleWidth = 0;
  int lastY = 0;
  bool mirrored = false;
};

// The row a read lies on, from its left indicator or else its right one; −1 when neither
// reads.
int rowOfRead(const TRowRead& read, int columns) {
  // The value's quotient by 30 is the group of three rows and the cluster (0, 3 or 6) the row
  // within it: value 65 in cluster 6 is row 3 × 2 + 2 = 8.
  if (!read.slots.empty() && read.slots[0].value >= 0) {
    return 3 * (read.slots[0].value / 30) + read.slots[0].cluster / 3;
  }
  const std::size_t right = at(columns) + 1;
  // The right indicator counts only when the read has exactly columns + 2 slots; otherwise its
  // last slot need not be the indicator of this grid.
  if (read.stopFound && read.slots.size() == right + 1 && read.slots[right].value >= 0) {
    return 3 * (read.slots[right].value / 30) + read.slots[right].cluster / 3;
  }
  return -1;
}

// The symbol's rows, columns and error-correction level, each the value most row indicators
// give (the left one's and, on rows that reached the stop pattern, the right one's).
std::optional<TSymbolGrid> voteShape(const TGroup& group) {
  TVotes<30> rowsDiv3;
  TVotes<3> rowsMod3;
  TVotes<9> ecLevel;
  TVotes<30> columnsMinus1;
  // An indicator's cluster tells which fact it carries, and the two sides differ: row count, level
  // and columns stand in clusters 0, 3 and 6 on the left, but in 3, 6 and 0 on the right.
  const auto addIndicator = [&](const TRowCodeword& indicator, int rowsCluster, int ecCluster) {
    if (indicator.value < 0) {
      return;
    }
    const int info = indicator.value % 30;
    if (indicator.cluster == rowsCluster) {
      rowsDiv3.add(info);
    } else if (indicator.cluster == ecCluster) {
      ecLevel.add(info / 3);
      rowsMod3.add(info % 3);
    } else {
      columnsMinus1.add(info);
    }
  };
  for (const TRowRead* read : group.reads) {
    addIndicator(read->slots[0], 0, 3);
    if (read->stopFound && read->slots.size() >= 3) {
      addIndicator(read->slots.back(), 3, 6);
    }
  }
  if (rowsDiv3.best() < 0 || rowsMod3.best() < 0 || ecLevel.best() < 0 ||
      columnsMinus1.best() < 0) {
    return std::nullopt;
  }
  TSymbolGrid grid;
  // The indicators carry the row count less one, split by three: votes of 4 and 1 give 3 × 4 + 1 +
  // 1 = 14 rows.
  grid.rows = 3 * rowsDiv3.best() + rowsMod3.best() + 1;
  grid.columns = columnsMinus1.best() + 1;
  grid.ecLevel = ecLevel.best();
  grid.moduleWidth = group.moduleWidth;
  // PDF417 allows 3 to 90 rows and at most 928 codewords, so a shape beyond that comes from
  // misread indicators.
  if (grid.rows < 3 || grid.rows > 90 || grid.columns * grid.rows > 928) {
    return std::nullopt;
  }
  return grid;
}

// Per cell, the values the reads gave it and how many gave each.
using TCellVotes = std::vector<std::vector<std::pair<int, int>>>;

// The reads placed on their rows and their codewords counted into the cells; `first` and
// `last` get the reads of the first and last rows (the topmost and bottommost of each).
void voteCells(const TGroup& group, const TSymbolGrid& grid, TCellVotes& votes,
               const TRowRead*& first, const TRowRead*& last) {
  // Both start outside the grid, so the first read placed sets `first` and `last` together;
  // gridOfGroup can therefore test `first` alone.
  int firstRow = grid.rows;
  int lastRow = -1;
  for (const TRowRead* read : group.reads) {
    const int row = rowOfRead(*read, grid.columns);
    if (row < 0 || row >= grid.rows) {
      continue;
    }
    if (row < firstRow || (row == firstRow && first != nullptr && read->y < first->y)) {
      firstRow = row;
      first = read;
    }
    if (row > lastRow || (row == lastRow && last != nullptr && read->y > last->y)) {
      lastRow = row;
      last = read;
    }
    // Neighbouring rows use different clusters, so a codeword from a row the read strayed into is
    // told apart and left out: row 4 takes cluster 3.
    const int cluster = 3 * (row % 3);
    const std::size_t end = std::min(read->slots.size(), at(grid.columns) + 1);
    for (std::size_t s = 1; s < end; ++s) {
      const TRowCodeword& slot = read->slots[s];
      if (slot.value < 0 || slot.cluster != cluster) {
        continue;
      }
      // Slot 0 is the left indicator, so slot s fills column s − 1: row 2, slot 3 with four
      // columns is cell 2 × 4 + 2 = 10.
      auto& cell = votes[at(row * grid.columns) + s - 1];
      const auto it = std::find_if(cell.begin(), cell.end(),
                                   [&slot](const auto& v) { return v.first == slot.value; });
      if (it != cell.end()) {
        ++it->second;
      } else {
        cell.emplace_back(slot.value, 1);
      }
    }
  }
}

// Each cell's most voted value; a cell without votes is an erasure.
void chooseCells(const TCellVotes& votes, TSymbolGrid& grid) {
  grid.codewords.assign(votes.size(), 0);
  for (std::size_t i = 0; i < votes.size(); ++i) {
    if (votes[i].empty()) {
      grid.erasures.push_back(static_cast<int>(i));
      continue;
    }
    // On a tie the value counted first wins, which is the one from the read higher up.
    grid.codewords[i] =
        std::max_element(votes[i].begin(), votes[i].end(), [](const auto& a, const auto& b) {
          return a.second < b.second;
        })->first;
  }
}

std::optional<TSymbolGrid> gridOfGroup(const TGroup& group, int pictureWidth,
                                       const TRowRead* firstRead) {
  std::optional<TSymbolGrid> grid = voteShape(group);
  if (!grid) {
    return std::nullopt;
  }
  TCellVotes votes(at(grid->rows * grid->columns));
  const TRowRead* first = nullptr;
  const TRowRead* last = nullptr;
  voteCells(group, *grid, votes, first, last);
  if (first == nullptr) {
    return std::nullopt;
  }
  chooseCells(votes, *grid);
  // A mirrored read's x runs from the right edge: 100 in a picture 640 wide becomes 540. The slope
  // is applied to the read's own x, before turning, and 0.5 moves y to the middle of the pixel
  // row.
  const auto picture = [&](float x, const TRowRead& read) {
    const float px = group.mirrored ? static_cast<float>(pictureWidth) - x : x;
    return std::array<float, 2>{px, static_cast<float>(read.y) + read.slope * x + 0.5F};
  };
  grid->corners = {picture(first->startX, *first), picture(first->endX, *first),
                   picture(last->endX, *last), picture(last->startX, *last)};
  for (const TRowRead* read : group.reads) {
    grid->reads.push_back(static_cast<std::size_t>(read - firstRead));
  }
  return grid;
}

}  // namespace

std::vector<TSymbolGrid> assembleSymbols(const std::vector<TRowRead>& reads, int pictureWidth) {
  std::vector<const TRowRead*> sorted;
  sorted.reserve(reads.size());
  for (const TRowRead& read : reads) {
    sorted.push_back(&read);
  }
  // Grouping compares each read with the last one of a group, so y must not decrease. Reads of
  // equal y keep their given order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TRowRead* a, const TRowRead* b) { return a->y < b->y; });
  std::vector<TGroup> groups;
  for (const TRowRead* read : sorted) {
    TGroup* home = nullptr;
    for (TGroup& group : groups) {
      // The limits grow with the module width but have a floor for tiny modules. At m = 2 the
      // start may move 6 pixels, the width differ by 1.1 and the gap reach 20 rows, enough to
      // bridge some unread rows.
      const float m = group.moduleWidth;
      if (group.mirrored == read->mirrored &&
          std::abs(read->startX - group.lastStartX) <= std::max(3.0F, 3.0F * m) &&
          std::abs(read->moduleWidth - m) <= 0.3F * m + 0.5F &&
          static_cast<float>(read->y - group.lastY) <= std::max(6.0F, 10.0F * m)) {
        home = &group;
        break;
      }
    }
    if (home == nullptr) {
      groups.emplace_back();
      home = &groups.back();
      home->mirrored = read->mirrored;
      home->moduleWidth = read->moduleWidth;
    }
    home->reads.push_back(read);
    home->lastStartX = read->startX;
    home->lastY = read->y;
    // Moves a fifth of the way to the new width, so one bad read shifts it little: 2.0 and a read
    // of 2.5 give 2.1.
    home->moduleWidth += (read->moduleWidth - home->moduleWidth) * 0.2F;
  }
  std::sort(groups.begin(), groups.end(),
            [](const TGroup& a, const TGroup& b) { return a.reads.size() > b.reads.size(); });
  std::vector<TSymbolGrid> grids;
  for (const TGroup& group : groups) {
    if (group.reads.size() < 2) {
      continue;
    }
    if (std::optional<TSymbolGrid> grid = gridOfGroup(group, pictureWidth, reads.data())) {
      grids.push_back(std::move(*grid));
    }
  }
  return grids;
}

}  // namespace tavoli::Pdf417::Internal
