#include "engine/OneD/RowReadGroups.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::OneD {
namespace {

Common::TBitArray randomRow(int size, std::uint32_t seed) {
  Common::TBitArray row(size);
  std::mt19937 random(seed);
  for (int i = 0; i < size; ++i) {
    row.SetBit(i, (random() & 1u) != 0);
  }
  return row;
}

// Word boundaries are where a shift-and-compare count goes wrong: every range of a 100-pixel
// row (four words, the last part-filled) against a pixel-by-pixel count and clear.
TEST(RowReadGroups, CountsAndClearsPixelRangesAcrossWords) {
  const Common::TBitArray row = randomRow(100, 3);
  for (int from = 0; from < row.Size(); ++from) {
    for (int to = from; to < row.Size(); ++to) {
      int expected = 0;
      for (int i = from; i < to; ++i) {
        expected += row.GetBit(i) != row.GetBit(i + 1) ? 1 : 0;
      }
      ASSERT_EQ(countTransitions(row, from, to), expected) << from << ".." << to;

      Common::TBitArray cleared = row;
      clearPixels(cleared, from, to);
      for (int i = 0; i < row.Size(); ++i) {
        ASSERT_EQ(cleared.GetBit(i), (i < from || i > to) && row.GetBit(i))
            << from << ".." << to << " at " << i;
      }
    }
  }
}

TEST(RowReadGroups, ClearPixelsClipsToTheRow) {
  Common::TBitArray row(40);
  row.setRange(0, 40);
  clearPixels(row, -5, 3);
  clearPixels(row, 38, 90);
  clearPixels(row, 20, 10);
  EXPECT_EQ(row.getNextSet(0), 4);
  EXPECT_EQ(row.getNextUnset(4), 38);
}

// A row drawn from run widths, dark first, starting at `offset`.
Common::TBitArray rowOfRuns(int size, int offset, const std::vector<int>& runs) {
  Common::TBitArray row(size);
  int x = offset;
  bool dark = true;
  for (const int run : runs) {
    if (dark) {
      row.setRange(x, x + run);
    }
    x += run;
    dark = !dark;
  }
  return row;
}

std::vector<int> bars(int count, int narrow) {
  std::vector<int> runs;
  for (int i = 0; i < 2 * count - 1; ++i) {
    runs.push_back(narrow * (1 + i % 3));
  }
  return runs;
}

TEST(RowReadGroups, NextBarStretchStartsAfterAQuietZone) {
  const auto join = [](std::vector<int> a, int gap, const std::vector<int>& b) {
    a.push_back(gap);
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // Code 128's start pattern begins 2 1 1 4: its four-module space is no quiet zone.
  std::vector<int> code128{4, 2, 2, 8, 2, 4};
  const std::vector<int> more = bars(20, 2);
  code128.insert(code128.end(), more.begin(), more.end());

  struct Case {
    const char* name;
    std::vector<int> before;  // runs up to the quiet zone, dark first
    int gap;
    std::vector<int> after;
    bool found;
  };

  const Case cases[] = {
      {"two symbols", bars(20, 2), 40, bars(20, 3), true},
      {"a start pattern, then a symbol", code128, 30, bars(20, 2), true},
      {"too few bars after the gap", bars(20, 2), 40, bars(8, 2), false},
      {"a gap like the symbol's spaces", bars(20, 2), 8, bars(20, 2), false},
      {"leftovers of a blanked symbol", join(bars(3, 2), 200, bars(4, 2)), 40, bars(20, 2), true},
  };
  for (const Case& c : cases) {
    constexpr int kOffset = 10;
    const Common::TBitArray row = rowOfRuns(2000, kOffset, join(c.before, c.gap, c.after));
    int gapEnd = kOffset + c.gap;
    for (const int run : c.before) {
      gapEnd += run;
    }
    // The stretch starts at the quiet zone's last pixel, so a reader started there sees light.
    EXPECT_EQ(nextBarStretch(row), c.found ? gapEnd - 1 : -1) << c.name;
  }
  EXPECT_EQ(nextBarStretch(Common::TBitArray(64)), -1);
  EXPECT_EQ(nextBarStretch(rowOfRuns(400, 5, bars(30, 2))), -1);
}

// An EAN-13 row read at `row`, with the add-on digits `more` ("" for none).
TRowRead eanRead(int row, const std::string& more) {
  TRowRead read;
  // The raw bytes tell the reads apart: 1 with an add-on, 0 without.
  read.result = std::make_unique<TReadResult>(
      "4198716008901", std::vector<std::uint8_t>{static_cast<std::uint8_t>(more.empty() ? 0 : 1)},
      std::vector<IResultPointPtr>{}, TBarcodeFormat::EAN_13);
  read.row = row;
  read.start = 10.0f;
  read.end = 100.0f;
  read.more = more;
  return read;
}

// The single-symbol scan takes the read nearest the middle row as it stands; an add-on seen on
// one row only counts when that row is nearer the middle than every plain read.
TEST(RowReadGroups, AnAddOnOnOneRowCountsWhereTheMiddleOutScanWouldMeetItFirst) {
  struct Case {
    int addOnRow;
    std::vector<int> plainRows;
    bool addOnKept;
  };

  const Case cases[] = {{50, {30, 35, 40}, true}, {30, {40, 45, 50}, false}, {60, {}, true}};
  Common::TBitArray rawRow(120);
  rawRow.setRange(10, 30);
  for (const Case& c : cases) {
    TRowReadGroups groups;
    groups.reset(false, 50);
    std::vector<int> rows = c.plainRows;
    rows.push_back(c.addOnRow);
    std::sort(rows.begin(), rows.end());
    for (const int row : rows) {
      groups.add(eanRead(row, row == c.addOnRow ? "01" : ""), rawRow);
      groups.endRow(row, rawRow);
    }
    groups.closeAll();
    ASSERT_EQ(groups.found().size(), 1u) << c.addOnRow;
    EXPECT_EQ(groups.found()[0].result->rawBytes().front(), c.addOnKept ? 1 : 0) << c.addOnRow;
  }
}

}  // namespace
}  // namespace tavoli::OneD
