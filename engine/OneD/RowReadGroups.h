// The grouping stage of a whole-picture linear scan: row reads in, one read per physical symbol
// out.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/Common/BitArray.h"
#include "engine/ReadResult.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::OneD {

// One row's read of a symbol, in the coordinates of the picture scanned.
struct TRowRead {
  std::unique_ptr<TReadResult> result;
  int row = 0;
  // x of the symbol's own start and end on the row (its first two points): start > end when the
  // row was read mirrored, i.e. the symbol stands upside down.
  float start = 0.0f;
  float end = 0.0f;
  // What the read shows beyond the symbol itself (an EAN/UPC add-on's digits), empty for nothing.
  std::string more;
};

// Collects the reads of a scan that goes down the picture row by row, and joins them into
// symbols. A read joins an open group of the same text and format whose last read overlaps it
// in x; a group closes at the first row without its read that does not cross its bars (fewer
// than half the colour changes of its first read over its last read's extent, or more than a
// third of its pixels unlike the last read's row there, a few pixels of tilt allowed): the
// rows between two reads of one symbol run through its bars, the text and gap between two
// stacked labels do not.
// A closed group becomes a symbol when its reader's guards hold: reads on two rows for a weakly
// checked symbology, and an add-on only when two rows agree on it. Work and memory are bounded
// by the rows scanned; reused from scan to scan. One thread at a time.
// A group closed by bars that changed (blur, a smudge) waits a while before it becomes a symbol:
// a read of the same text, length and ends within a quarter of the symbol's length further down
// opens it again, so a symbol whose rows such a band splits is one symbol, and its rows vote on
// an add-on together. A row of plain paper across it ends a group for good.
class TRowReadGroups final {
 public:
  // Starts a new scan. `needsSecondRow`: a group read on one row only is no symbol.
  // `middleRow`: the row a single-symbol scan starts from.
  void reset(bool needsSecondRow, int middleRow);

  // Adds a read made on `rawRow`, the row as binarized (nothing blanked). Reads arrive in row
  // order; a row holds at most one read of each group. When too many groups wait for a second
  // row (noise), a read that would open another is dropped.
  void add(TRowRead read, const Common::TBitArray& rawRow);

  // Ends row `row` (its raw bits `rawRow`): closes the open groups without a read on it whose
  // bars it does not cross, and makes symbols of the closed groups too far above it to open again.
  void endRow(int row, const Common::TBitArray& rawRow);

  // Whether a group is open: a row without reads still tells whether it goes on.
  [[nodiscard]] bool anyOpen() const noexcept { return !FOpen.empty(); }

  // Closes every open group (the end of the scan).
  void closeAll();

  // The symbols of the groups closed so far, in the order they closed; the caller may take them
  // (move out, clear). Each holds the read that represents it and the outline spanning its first
  // and last rows, clockwise from its own top-left.
  [[nodiscard]] std::vector<Scan::TFoundSymbol>& found() noexcept { return FFound; }

 private:
  // The ends of one read: left < right whichever way it was read.
  struct TEnds {
    int row = 0;
    float left = 0.0f;
    float right = 0.0f;
  };

  // An add-on one or more rows showed, and the first read that showed it.
  struct TShown {
    std::string more;
    int rows = 0;
    // Rows between the middle row and the nearest row that showed it.
    int fromMiddle = 0;
    std::unique_ptr<TReadResult> result;
  };

  struct TGroup {
    std::string text;
    TBarcodeFormat format = TBarcodeFormat::NONE;
    TEnds first;
    TEnds last;
    int rows = 0;
    // Reads made mirrored minus reads made as the row is: which way up the symbol stands.
    int mirroredVotes = 0;
    // Colour changes of the raw row over the first read's extent.
    int transitions = 0;
    // The raw row of the last read, which a row without a read must resemble to stay in.
    Common::TBitArray lastRow;
    bool readOnThisRow = false;
    // Closed: no more reads unless one continues it on the same line (see add).
    bool closed = false;
    // Made a symbol (or dropped): to be erased.
    bool finished = false;
    // The first read without an add-on, and the add-ons shown.
    std::unique_ptr<TReadResult> plain;
    int plainFromMiddle = std::numeric_limits<int>::max();
    std::vector<TShown> shown;
  };

  // Whether a read `below` continues the symbol whose last read was `above`: within a quarter of
  // its length further down (its bars stand at least that tall), the same length, and its ends
  // where a symbol tilted by up to 20 degrees would put them. Two labels of the same text stacked
  // further apart, or printed at another size, stay two.
  [[nodiscard]] static bool onSameLine(const TEnds& above, const TEnds& below) noexcept;
  // Makes the group a symbol when its reader's guards hold.
  void finish(TGroup& group);

  bool FNeedsSecondRow = false;
  int FMiddleRow = 0;
  std::vector<TGroup> FOpen;
  std::vector<Scan::TFoundSymbol> FFound;
};

// The colour changes between neighbouring pixels in [from, to] of `row`, a whole word at a time.
// REQUIRES: 0 <= from, to < row.Size().
[[nodiscard]] int countTransitions(const Common::TBitArray& row, int from, int to) noexcept;

// Where the next stretch of bars begins after a quiet zone, past the row's first dark run: the
// first light run much wider than the runs before it (twice the widest, three times the mean,
// five pixels at least) that is followed by enough dark runs for the shortest symbol before the
// next such light run; -1 when there is none. The stretch's start is returned with the quiet zone's
// last pixel before it, so a reader started there still sees light before the symbol.
[[nodiscard]] int nextBarStretch(const Common::TBitArray& row);

// Where the row's first stretch of bars ends: the first pixel of the first light run, past its
// first ten runs, wider than two and a half times every run before it and five pixels at least
// (a quiet zone), when bars follow it; -1 when there is none.
[[nodiscard]] int firstStretchEnd(const Common::TBitArray& row);

// Clears pixels [from, to] of `row`, clipped to the row; nothing when from > to.
void clearPixels(Common::TBitArray& row, int from, int to) noexcept;

}  // namespace tavoli::OneD
