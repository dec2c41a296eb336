#include "engine/Datamatrix/Internal/SymbolCandidates.h"

#include <algorithm>
#include <cstdint>

namespace tavoli::Datamatrix::Internal {
namespace {

constexpr int kCellShift = 3;  // 8 × 8 pixels: one byte of a matrix word
constexpr int kCellSide = 1 << kCellShift;
constexpr int kCellsPerWord = 32 / kCellSide;
// Colour changes a cell needs in each direction. A module grid gives about one change per two
// modules along any line, so even 8-pixel modules leave a few in an 8 × 8 cell.
constexpr int kMinChanges = 2;
// A patch smaller than this cannot hold a symbol's 10 × 10 modules at two pixels or more.
constexpr int kMinCells = 6;
// The widest ECC 200 rectangle is 16 × 48 modules, three to one.
constexpr int kMaxAspect = 4;
// The narrowest patch cut into pieces, in cells.
constexpr int kMinPieceBreadth = 3;
// Pictures from this many pixels up are also searched in cells kCoarseFactor times as large:
// a photo of many megapixels shows a label's modules a dozen pixels and more across.
constexpr std::int64_t kCoarseCellsFromPixels = std::int64_t{4} << 20;
constexpr int kCoarseFactor = 4;
// The smallest module, in pixels, that a coarse patch is offered for.
constexpr float kMinCoarseModule = 6.0f;

struct TPatch {
  int cells = 0;
  std::int64_t changes = 0;  // across and down, over all its cells
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// Colour changes per cell: along the rows (a pixel and its right neighbour) and down the columns
// (a pixel and the one below).
struct TCellChanges {
  std::vector<std::uint16_t> across;
  std::vector<std::uint16_t> down;
};

// The number of set bits of each byte of `word`, in that byte: one cell row's four counts at
// once, with no instruction the target may lack.
constexpr std::uint32_t byteCounts(std::uint32_t word) {
  word -= (word >> 1) & 0x55555555u;
  word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
  return (word + (word >> 4)) & 0x0F0F0F0Fu;
}

static_assert(byteCounts(0xFF018000u) == 0x08010100u);

TCellChanges countChanges(const Common::TBitMatrix& image, int cellsX, int cellsY) {
  const int width = image.width();
  const int height = image.height();
  const int rowSize = image.rowSize();
  const std::span<const std::uint32_t> bits = image.bits();
  const auto cellCount = static_cast<std::size_t>(cellsX) * static_cast<std::size_t>(cellsY);
  TCellChanges changes{std::vector<std::uint16_t>(cellCount),
                       std::vector<std::uint16_t>(cellCount)};
  for (int y = 0; y < cellsY * kCellSide; ++y) {
    const std::size_t rowStart = static_cast<std::size_t>(y) * static_cast<std::size_t>(rowSize);
    const bool hasNext = y + 1 < height;
    const std::size_t cellRow =
        static_cast<std::size_t>(y >> kCellShift) * static_cast<std::size_t>(cellsX);
    for (int w = 0; w < rowSize && w * kCellsPerWord < cellsX; ++w) {
      const std::uint32_t word = bits[rowStart + static_cast<std::size_t>(w)];
      const std::uint32_t following =
          w + 1 < rowSize ? bits[rowStart + static_cast<std::size_t>(w) + 1] : 0u;
      // Bit i: pixel 32w + i differs from pixel 32w + i + 1. The last pixel of the row has no
      // right neighbour, only padding.
      std::uint32_t across = word ^ ((word >> 1) | (following << 31));
      const int lastComparable = width - 1 - 32 * w;
      if (lastComparable < 32) {
        across &= lastComparable > 0 ? (1u << lastComparable) - 1u : 0u;
      }
      const std::uint32_t down =
          hasNext
              ? word ^
                    bits[rowStart + static_cast<std::size_t>(rowSize) + static_cast<std::size_t>(w)]
              : 0u;
      if ((across | down) == 0) {
        continue;
      }
      const std::uint32_t acrossCounts = byteCounts(across);
      const std::uint32_t downCounts = byteCounts(down);
      for (int b = 0; b < kCellsPerWord; ++b) {
        const int cellX = w * kCellsPerWord + b;
        if (cellX >= cellsX) {
          break;
        }
        const int shift = b * kCellSide;
        const std::size_t cell = cellRow + static_cast<std::size_t>(cellX);
        changes.across[cell] =
            static_cast<std::uint16_t>(changes.across[cell] + ((acrossCounts >> shift) & 0xFFu));
        changes.down[cell] =
            static_cast<std::uint16_t>(changes.down[cell] + ((downCounts >> shift) & 0xFFu));
      }
    }
  }
  return changes;
}

// Gathers the busy cells that touch `seed` (8-connected) into one patch, marking them taken.
// An explicit stack keeps the depth independent of the picture's content.
TPatch gatherPatch(std::vector<std::uint8_t>& busy, const TCellChanges& changes, int cellsX,
                   int cellsY, int seed, std::vector<int>& stack) {
  TPatch patch{
      .left = seed % cellsX, .top = seed / cellsX, .right = seed % cellsX, .bottom = seed / cellsX};
  busy[static_cast<std::size_t>(seed)] = 0;
  stack.assign(1, seed);
  while (!stack.empty()) {
    const int cell = stack.back();
    stack.pop_back();
    const int cx = cell % cellsX;
    const int cy = cell / cellsX;
    ++patch.cells;
    patch.changes += changes.across[static_cast<std::size_t>(cell)] +
                     changes.down[static_cast<std::size_t>(cell)];
    patch.left = std::min(patch.left, cx);
    patch.right = std::max(patch.right, cx);
    patch.top = std::min(patch.top, cy);
    patch.bottom = std::max(patch.bottom, cy);
    for (int ny = std::max(cy - 1, 0); ny <= std::min(cy + 1, cellsY - 1); ++ny) {
      for (int nx = std::max(cx - 1, 0); nx <= std::min(cx + 1, cellsX - 1); ++nx) {
        const int neighbour = ny * cellsX + nx;
        if (busy[static_cast<std::size_t>(neighbour)] != 0) {
          busy[static_cast<std::size_t>(neighbour)] = 0;
          stack.push_back(neighbour);
        }
      }
    }
  }
  return patch;
}

bool longerThanASymbol(const TPatch& patch) {
  const int w = patch.right - patch.left + 1;
  const int h = patch.bottom - patch.top + 1;
  return std::max(w, h) > kMaxAspect * std::min(w, h);
}

bool couldHoldSymbols(const TPatch& patch, bool joined) {
  const int w = patch.right - patch.left + 1;
  const int h = patch.bottom - patch.top + 1;
  // Busy cells should fill a fair share of the box: a symbol is a solid block, a line of text
  // or a fence of rules is not.
  return patch.cells >= kMinCells && (joined || !longerThanASymbol(patch)) &&
         patch.cells * 5 >= w * h * 2;
}

// The candidate of a box of cells `side` pixels a side, left … right and top … bottom inclusive,
// whose cells hold `changes` colour changes in all.
TSymbolCandidate candidateOf(int side, int left, int top, int right, int bottom, int cells,
                             std::int64_t changes) {
  const int w = right - left + 1;
  const int h = bottom - top + 1;
  // Along a line across random modules of m pixels the colour changes about every 2m pixels,
  // so a cell sees side · side / (2m) changes each way.
  const double perCellEachWay = static_cast<double>(changes) / (2.0 * std::max(cells, 1));
  return {(left * 2 + w) * side / 2,
          (top * 2 + h) * side / 2,
          std::min(w, h) * side,
          w * side,
          h * side,
          static_cast<float>(side * side / 2.0 / std::max(perCellEachWay, 1.0))};
}

// The counts of `fine` summed over blocks of factor × factor cells; cells of the last partial
// block row or column are left out, as the fine cells leave out the picture's last pixels.
TCellChanges coarsen(const TCellChanges& fine, int cellsX, int cellsY, int factor) {
  const int coarseX = cellsX / factor;
  const int coarseY = cellsY / factor;
  const auto count = static_cast<std::size_t>(coarseX) * static_cast<std::size_t>(coarseY);
  TCellChanges coarse{std::vector<std::uint16_t>(count), std::vector<std::uint16_t>(count)};
  for (int y = 0; y < coarseY * factor; ++y) {
    for (int x = 0; x < coarseX * factor; ++x) {
      const auto from = static_cast<std::size_t>(y) * static_cast<std::size_t>(cellsX) +
                        static_cast<std::size_t>(x);
      const auto to = static_cast<std::size_t>(y / factor) * static_cast<std::size_t>(coarseX) +
                      static_cast<std::size_t>(x / factor);
      coarse.across[to] = static_cast<std::uint16_t>(coarse.across[to] + fine.across[from]);
      coarse.down[to] = static_cast<std::uint16_t>(coarse.down[to] + fine.down[from]);
    }
  }
  return coarse;
}

// Each patch of `patches` longer than one and a half times its breadth, cut across its length
// into near-square pieces, added to `candidates` while they number under maxCount.
void addPieces(const std::vector<TPatch>& patches, int side, std::size_t maxCount,
               std::vector<TSymbolCandidate>& candidates) {
  for (const TPatch& patch : patches) {
    const int w = patch.right - patch.left + 1;
    const int h = patch.bottom - patch.top + 1;
    const bool wide = w >= h;
    const int length = wide ? w : h;
    const int breadth = wide ? h : w;
    // The box's sides are whole cells, each up to a cell longer than the ink; a piece is cut a
    // cell shorter than the box is broad, so that a row of small symbols gets at least a piece
    // each (a spare piece inside a symbol already read costs nothing).
    const int pieces = (length + breadth - 2) / std::max(breadth - 1, 1);
    // A strip under three cells broad is no row of symbols of 10 modules of 2 pixels or more.
    if (2 * length < 3 * breadth || breadth < kMinPieceBreadth) {
      continue;
    }
    for (int i = 0; i < pieces; ++i) {
      if (candidates.size() == maxCount) {
        return;
      }
      const int from = i * length / pieces;
      const int to = (i + 1) * length / pieces - 1;
      const int cells = patch.cells / pieces;
      const std::int64_t share = patch.changes / pieces;
      candidates.push_back(wide ? candidateOf(side, patch.left + from, patch.top, patch.left + to,
                                              patch.bottom, cells, share)
                                : candidateOf(side, patch.left, patch.top + from, patch.right,
                                              patch.top + to, cells, share));
    }
  }
}

// Up to maxCount candidates from the changes of cellsX × cellsY cells `side` pixels a side, a
// cell busy with at least minChanges each way.
std::vector<TSymbolCandidate> patchCandidates(const TCellChanges& changes, int cellsX, int cellsY,
                                              int side, int minChanges, std::size_t maxCount,
                                              bool cutJoined) {
  std::vector<std::uint8_t> busy(changes.across.size());
  for (std::size_t i = 0; i < busy.size(); ++i) {
    busy[i] = changes.across[i] >= minChanges && changes.down[i] >= minChanges ? 1 : 0;
  }
  std::vector<TPatch> patches;
  std::vector<int> stack;
  for (int cell = 0; cell < cellsX * cellsY; ++cell) {
    if (busy[static_cast<std::size_t>(cell)] != 0) {
      const TPatch patch = gatherPatch(busy, changes, cellsX, cellsY, cell, stack);
      if (couldHoldSymbols(patch, cutJoined)) {
        patches.push_back(patch);
      }
    }
  }
  // Largest first; among equals, the one met first in reading order.
  std::stable_sort(patches.begin(), patches.end(),
                   [](const TPatch& a, const TPatch& b) { return a.cells > b.cells; });

  std::vector<TSymbolCandidate> candidates;
  candidates.reserve(std::min(patches.size(), maxCount));
  for (const TPatch& patch : patches) {
    if (candidates.size() == maxCount) {
      return candidates;
    }
    if (!longerThanASymbol(patch)) {
      candidates.push_back(candidateOf(side, patch.left, patch.top, patch.right, patch.bottom,
                                       patch.cells, patch.changes));
    }
  }
  if (cutJoined) {
    addPieces(patches, side, maxCount, candidates);
  }
  return candidates;
}

}  // namespace

std::vector<TSymbolCandidate> findSymbolCandidates(const Common::TBitMatrix& image,
                                                   std::size_t maxCount, bool cutJoined) {
  const int cellsX = image.width() >> kCellShift;
  const int cellsY = image.height() >> kCellShift;
  if (cellsX == 0 || cellsY == 0 || maxCount == 0) {
    return {};
  }
  const TCellChanges changes = countChanges(image, cellsX, cellsY);
  std::vector<TSymbolCandidate> candidates =
      patchCandidates(changes, cellsX, cellsY, kCellSide, kMinChanges, maxCount, cutJoined);
  if (!cutJoined || std::int64_t{image.width()} * image.height() < kCoarseCellsFromPixels) {
    return candidates;
  }
  // Modules of a dozen pixels and more leave most 8-pixel cells of a symbol without a change
  // one way or the other, and its patch falls apart into pieces of no use: cells four times
  // as large see the whole symbol as one patch.
  const TCellChanges coarse = coarsen(changes, cellsX, cellsY, kCoarseFactor);
  // A coarse patch of small modules is texture or a symbol the fine cells offered already.
  for (TSymbolCandidate& candidate : patchCandidates(
           coarse, cellsX / kCoarseFactor, cellsY / kCoarseFactor, kCellSide * kCoarseFactor,
           kMinChanges * kCoarseFactor, maxCount / 4, true)) {
    if (candidate.module >= kMinCoarseModule) {
      candidates.push_back(candidate);
    }
  }
  return candidates;
}

}  // namespace tavoli::Datamatrix::Internal
