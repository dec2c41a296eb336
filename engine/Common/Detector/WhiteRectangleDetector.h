// Finds the four outermost corners of a dark object standing on a light background.
#pragma once

#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/ResultPoint.h"

namespace tavoli::Common::Detector {

// Grows a box from a starting point until every side lies on light pixels, then walks in from
// each corner of the box along diagonals to the first dark pixel. Refers to the picture it was
// made for, which must outlive it; made for one detection. Not thread-safe.
class TWhiteRectangleDetector final {
 public:
  // A detector with a starting box of size 10 around the picture's centre (width div 2,
  // height div 2); nullopt when `image` is nullptr or the box does not fit in the picture.
  [[nodiscard]] static std::optional<TWhiteRectangleDetector> New(const TBitMatrix* image);

  // A starting box of initSize around (x, y), reaching initSize div 2 to each side; nullopt
  // when `image` is nullptr or the box does not fit.
  [[nodiscard]] static std::optional<TWhiteRectangleDetector> New(const TBitMatrix* image,
                                                                  int initSize, int x, int y);

  // Columns left … right and rows top … bottom, inclusive.
  struct TSearchBox {
    int left;
    int top;
    int right;
    int bottom;
  };

  // The same, the box allowed to grow only within `within` (clipped to the picture): a side that
  // reaches its border fails the detection as the picture's edge does. A search for a symbol of
  // known rough size then costs no more than that size allows, however busy the scene around
  // it. nullopt when the starting box does not fit inside `within` either.
  [[nodiscard]] static std::optional<TWhiteRectangleDetector> New(const TBitMatrix* image,
                                                                  int initSize, int x, int y,
                                                                  const TSearchBox& within);

  // The object's four corners, each moved one pixel inwards: in the order top-left, bottom-left,
  // top-right, bottom-right when the bottom-right corner lies in the right half of the picture
  // (the points form the diagonals 0–3 and 1–2 either way). Empty when the box reaches a picture
  // edge, nothing dark was met, or a corner cannot be found.
  [[nodiscard]] std::vector<IResultPointPtr> detect() const;

 private:
  // The light box around the start: columns left … right, rows up … down.
  struct TBox {
    int left;
    int right;
    int up;
    int down;
  };

  // Grows the start box side by side until each side has crossed dark and come to rest on a
  // light line; nullopt when a side reaches the picture's edge or nothing dark was ever met.
  [[nodiscard]] std::optional<TBox> growBox() const;
  TWhiteRectangleDetector(const TBitMatrix& picture, int initSize, int x, int y) noexcept;

  [[nodiscard]] bool hasDarkPixel(int a, int b, int fixed, bool horizontal) const noexcept;
  [[nodiscard]] IResultPointPtr firstDarkOnSegment(float aX, float aY, float bX, float bY) const;
  [[nodiscard]] std::vector<IResultPointPtr> adjustCorners(const IResultPoint& y,
                                                           const IResultPoint& z,
                                                           const IResultPoint& x,
                                                           const IResultPoint& t) const;

  const TBitMatrix* image;
  int height;
  int width;
  int leftInit;
  int rightInit;
  int downInit;
  int upInit;
  // The box's sides stay within columns limitLeft … limitRight − 1 and rows limitTop …
  // limitBottom − 1: the whole picture unless a search box was given.
  int limitLeft = 0;
  int limitTop = 0;
  int limitRight;
  int limitBottom;
};

}  // namespace tavoli::Common::Detector
