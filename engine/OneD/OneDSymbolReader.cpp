#include "engine/OneD/OneDSymbolReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <optional>

#include "engine/BinaryBitmap.h"
#include "engine/Exceptions.h"
#include "engine/Scan/Outline.h"

namespace tavoli::OneD {
namespace {

// How far around a symbol of the first pass the turned pass looks no more: its bars run on above
// and below the rows read (up to a row step), and its start and stop patterns reach past the
// points (half a pattern). A symbol steep enough for both passes to read is turned by about
// 45 degrees, and the turned pass's rows meet it where the first pass's did not.
constexpr float kFoundMargin = 2.0f * kRowStep;

// Where a point of the picture lies in that picture turned counter-clockwise: the inverse of
// TOneDReader::pointFromTurned for a picture `width` pixels wide.
Point toTurned(const Point& p, int width) noexcept {
  return {p.y, static_cast<float>(width) - 1.0f - p.x};
}

// How far beyond a symbol's rows a lone row's different read is taken for a misread of it: a
// few unreadable rows of blur.
constexpr float kOutvotedReach = 4.0f * kRowStep;

// Whether the symbol was read on a single row: its outline has no height.
bool readOnOneRow(const Scan::TFoundSymbol& symbol) {
  return symbol.position[0].y == symbol.position[3].y;
}

// Two texts read at one place cannot both be right. A row through a blurred symbol can pass a
// short check with two characters wrong; the rows that agree on the true text outvote it.
void dropOutvoted(std::vector<Scan::TFoundSymbol>& symbols) {
  std::vector<bool> outvoted(symbols.size(), false);
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (!readOnOneRow(symbols[i])) {
      continue;
    }
    const Point centre = Scan::outlineCentre(symbols[i].position);
    for (std::size_t j = 0; j < symbols.size() && !outvoted[i]; ++j) {
      outvoted[i] =
          j != i && !readOnOneRow(symbols[j]) &&
          symbols[j].result->text() != symbols[i].result->text() &&
          Scan::insideOutline(Scan::grownOutline(symbols[j].position, 0.0f, kOutvotedReach),
                              centre.x, centre.y);
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    if (!outvoted[i]) {
      symbols[kept++] = std::move(symbols[i]);
    }
  }
  symbols.resize(kept);
}

// How far before the end of a stretch of bars a read may end and still span it, against the
// read's length: a reader may give the end pattern's first edge as the end (ITF's stop pattern is
// five modules of the fifty and more of its shortest symbol).
constexpr float kStretchEndSlack = 0.1f;

// Whether `result`, read on `row` cut at `cut`, ends where the stretch of bars before the cut
// ends, not at a pattern inside it that looks like an end.
bool endsAtStretchEnd(const TReadResult& result, const Common::TBitArray& row, int cut) {
  int stretchEnd = cut - 1;
  while (stretchEnd > 0 && !row.GetBit(stretchEnd)) {
    --stretchEnd;
  }
  float start = HUGE_VALF;
  float end = -HUGE_VALF;
  for (const IResultPointPtr& p : result.resultPoints()) {
    start = std::min(start, p->x());
    end = std::max(end, p->x());
  }
  return end >= static_cast<float>(stretchEnd) - 2.0f - kStretchEndSlack * (end - start);
}

}  // namespace

TOneDSymbolReader::TOneDSymbolReader(std::unique_ptr<TOneDReader> reader)
    : FReader(std::move(reader)) {
  if (!FReader) {
    throw EArgumentException("Reader must be non-null.");
  }
}

std::vector<Scan::TFoundSymbol> TOneDSymbolReader::readAll(TBinaryBitmap& image,
                                                           const TDecodeHints* hints,
                                                           const Scan::TReadAreas& done,
                                                           std::size_t limit) {
  std::vector<Scan::TFoundSymbol> found;
  scanPicture(image, hints, done, limit, FFocus, found);
  if ((limit != 0 && found.size() >= limit) || !TOneDReader::turnsPicture(hints, image)) {
    return found;
  }

  const int width = image.Width();
  Scan::TReadAreas firstPass;
  for (const Scan::TFoundSymbol& symbol : found) {
    firstPass.add(symbol.position, kFoundMargin);
  }
  Scan::TReadAreas turnedDone;
  const std::array<const Scan::TReadAreas*, 2> hidden{&done, &firstPass};
  for (const Scan::TReadAreas* areas : hidden) {
    for (const Quadrilateral& area : areas->areas()) {
      Quadrilateral turned{};
      std::transform(area.begin(), area.end(), turned.begin(),
                     [width](const Point& p) { return toTurned(p, width); });
      turnedDone.add(turned);
    }
  }

  const std::unique_ptr<TBinaryBitmap> rotated = image.rotateCounterClockwise();
  const int turnedHeight = rotated->Height();
  std::vector<Scan::TFoundSymbol> turned;
  scanPicture(*rotated, hints, turnedDone, limit == 0 ? 0 : limit - found.size(), {}, turned);
  for (Scan::TFoundSymbol& symbol : turned) {
    TOneDReader::turnBack(*symbol.result, turnedHeight);
    Point centre{};
    for (Point& p : symbol.position) {
      const auto [x, y] = TOneDReader::pointFromTurned(p.x, p.y, turnedHeight);
      p = {x, y};
      centre.x += 0.25f * x;
      centre.y += 0.25f * y;
    }
    // Blanking hides a first-pass symbol from most turned rows; one that still reads lies on it.
    if (!firstPass.contains(centre.x, centre.y)) {
      found.push_back(std::move(symbol));
    }
  }
  return found;
}

void TOneDSymbolReader::scanPicture(TBinaryBitmap& image, const TDecodeHints* hints,
                                    const Scan::TReadAreas& done, std::size_t limit,
                                    std::span<const std::uint8_t> focus,
                                    std::vector<Scan::TFoundSymbol>& found) {
  const int width = image.Width();
  const int height = image.Height();
  if (width < 1 || height < 1) {
    return;
  }
  if (FRawRow.Size() != width) {
    FRawRow = Common::TBitArray(width);
  }
  const std::optional<TDecodeHints> mirroredHints = TOneDReader::hintsWithoutCallback(hints);
  const TDecodeHints* hintsForMirrored = mirroredHints ? &*mirroredHints : hints;

  FGroups.reset(FReader->needsSecondRow(), height >> 1);
  const auto enough = [this, limit] {
    return limit != 0 && FGroups.found().size() >= limit;
  };
  // The rows TOneDReader::scanRows reads, from the top.
  const bool focused = focus.size() == static_cast<std::size_t>(height);
  for (int y = (height >> 1) % kRowStep; y < height && !enough(); y += kRowStep) {
    // A row far from every patch of bars is not read, but a symbol read above may run on
    // across it (glare or a smudge broke its patch in two): its bars decide whether it does.
    const bool unfocused = focused && focus[static_cast<std::size_t>(y)] == 0;
    if ((unfocused && !FGroups.anyOpen()) || !image.getBlackRow(y, FRawRow)) {
      // A row too even to binarize (the plain gap between two stacked labels) crosses no symbol.
      FRawRow.clear();
      FGroups.endRow(y, FRawRow);
      continue;
    }
    if (unfocused) {
      FGroups.endRow(y, FRawRow);
      continue;
    }
    FRow = FRawRow;
    done.rowSpans(y, width, FSpans);
    for (const auto& [from, to] : FSpans) {
      clearPixels(FRow, from, to);
    }
    readRow(y, hints, hintsForMirrored);
    FGroups.endRow(y, FRawRow);
  }
  if (!enough()) {
    FGroups.closeAll();
  }

  std::vector<Scan::TFoundSymbol>& symbols = FGroups.found();
  dropOutvoted(symbols);
  const std::size_t count = limit == 0 ? symbols.size() : std::min(limit, symbols.size());
  std::move(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(count),
            std::back_inserter(found));
  symbols.clear();
}

void TOneDSymbolReader::readRow(int y, const TDecodeHints* hints,
                                const TDecodeHints* hintsForMirrored) {
  const int width = FRow.Size();
  // Most rows of a photo cross too few edges for any symbol; each reader's start search would
  // still walk every pixel of them, twice.
  if (width < 2 || countTransitions(FRow, 0, width - 1) < 2 * FReader->minimumBars() - 2) {
    return;
  }
  FUnskipped = FRow;
  for (const bool mirrored : {false, true}) {
    if (mirrored) {
      // A skip past an unreadable start blanks the front of the row, which the mirrored reads
      // meet last: the end of a symbol read backwards.
      FRow = FUnskipped;
      FRow.Reverse();
    }
    int skips = 0;
    for (int n = 0; n < kMaxReadsPerRow; ++n) {
      const TDecodeHints* rowHints = mirrored ? hintsForMirrored : hints;
      std::unique_ptr<TReadResult> result = FReader->decodeRow(y, FRow, rowHints);
      if (!result && FReader->endsAtRowEnd()) {
        // The row's first stretch of bars alone, when another follows a quiet zone later on.
        if (const int cut = firstStretchEnd(FRow); cut > 0) {
          FPart = FRow;
          clearPixels(FPart, cut, width - 1);
          result = FReader->decodeRow(y, FPart, rowHints);
          // The cut makes a quiet zone; only a read that ends where the stretch ends has one.
          if (result && !endsAtStretchEnd(*result, FRow, cut)) {
            result.reset();
          }
        }
      }
      if (!result || result->resultPoints().size() < 2) {
        // Some row readers give up at the first start pattern that does not decode, and a symbol
        // further along the row (an EAN-13 to the right of a Code 128) is never tried: look
        // again from the next quiet zone that leads to something bar-like.
        const int next =
            skips < kMaxSkipsPerRow && !FReader->searchesWholeRow() ? nextBarStretch(FRow) : -1;
        if (next < 0) {
          break;
        }
        ++skips;
        clearPixels(FRow, 0, next - 1);
        continue;
      }
      // The read (with its add-on) is blanked, so the next attempt on this row finds the next
      // symbol: the row readers stop at the first start pattern they meet.
      float left = result->resultPoints().front()->x();
      float right = left;
      for (const IResultPointPtr& p : result->resultPoints()) {
        left = std::min(left, p->x());
        right = std::max(right, p->x());
      }
      if (!std::isfinite(left) || !std::isfinite(right)) {
        break;
      }
      const int from = static_cast<int>(std::max(std::floor(left), 0.0f));
      const int to = static_cast<int>(std::min(std::ceil(right), static_cast<float>(width - 1)));
      clearPixels(FRow, from, to);
      if (!mirrored) {
        clearPixels(FUnskipped, from, to);
      }

      if (mirrored) {
        TOneDReader::mirrorEndsBack(*result, width);
      }
      TRowRead read;
      read.row = y;
      read.start = result->resultPoints()[0]->x();
      read.end = result->resultPoints()[1]->x();
      if (!FReader->mayShowMore(*result)) {
        read.more = FReader->describeMore(*result);
      }
      read.result = std::move(result);
      FGroups.add(std::move(read), FRawRow);
    }
  }
}

}  // namespace tavoli::OneD
