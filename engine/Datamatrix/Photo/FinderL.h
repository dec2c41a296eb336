// Data Matrix symbols found by their solid L: the two unbroken edges that meet at one corner,
// whatever the turn and slant, where a box of light around the symbol (a wide quiet zone) is
// not to be had.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"

namespace tavoli::Datamatrix::Photo {

// Four rough corners of a symbol in order around it: an end of the L, the L's corner, the
// other end, and the corner opposite the L.
using TRoughOutline = std::array<Internal::TOutlinePoint, 4>;

// The dark shapes of the window (left, top) … (right, bottom) of the black matrix, largest
// first and at most maxCount of them, whose convex hull cut to four corners has two sides that
// meet at a corner and both run through solid dark just inside (the L of a symbol, and with
// it whatever modules touch it). The fourth corner is the hull's where it lies where the L's
// ends put it, else completed to a parallelogram; the outline fit afterwards moves the corners
// onto the edges. Takes a pass over the window's pixels and a hull per shape tried; buffers are
// its own. Empty when the window is under 8 or over 16 M pixels.
// With `erode` > 0 the shapes are those of the dark pixels whose neighbours that far along the
// row and twice as far down the column are all dark: thin lines and narrow bridges that join a
// symbol to the scene fall away, and so do modules under 2 · erode + 1 pixels.
// Shapes whose box is centred where `done` says (a symbol already read) are passed over; an
// empty `done` passes over none.
// A `thorough` search also tries shapes cut by the window's side, and offers each L once more
// with its arms ending where the modules between them end (an arm that ran on along a label's
// edge or a shadow, or one that glare broke off), at the cost of a walk across the symbol along
// each arm: for pictures known to hold symbols.
// Shapes whose box (left, top, right, bottom, picture pixels, inclusive) `showsPrint` refuses
// are passed over too (sensor noise a binarizer made dark, where the greys hold no print); an
// empty one refuses none.
[[nodiscard]] std::vector<TRoughOutline> findFinderLs(
    const Common::TBitMatrix& image, int left, int top, int right, int bottom, std::size_t maxCount,
    int erode = 0, const std::function<bool(float, float)>& done = {}, bool thorough = false,
    const std::function<bool(int, int, int, int)>& showsPrint = {});

}  // namespace tavoli::Datamatrix::Photo
