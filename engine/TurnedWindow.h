// A window of a picture turned by an angle, read row by row without turning the whole picture.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "engine/LuminanceSource.h"
#include "engine/PictureTurn.h"
#include "engine/ReadResult.h"

namespace tavoli {

// The rectangle left ≤ x < left + width, top ≤ y < top + height of the canvas of `turn`, with
// its own coordinates starting at (0, 0). A linear symbol printed at a slope lies along the rows
// of such a window when the picture is turned by that slope.
class TTurnedWindow final {
 public:
  // The whole canvas.
  explicit TTurnedWindow(const TPictureTurn& turn) noexcept;
  // REQUIRES: the rectangle lies on the canvas, width, height >= 0.
  TTurnedWindow(const TPictureTurn& turn, int left, int top, int width, int height) noexcept;

  [[nodiscard]] const TPictureTurn& turn() const noexcept { return FTurn; }

  [[nodiscard]] int left() const noexcept { return FLeft; }

  [[nodiscard]] int top() const noexcept { return FTop; }

  [[nodiscard]] int width() const noexcept { return FWidth; }

  [[nodiscard]] int height() const noexcept { return FHeight; }

  // Window point → original picture, and back.
  [[nodiscard]] TPictureTurn::TPoint toOriginal(float x, float y) const noexcept;
  [[nodiscard]] TPictureTurn::TPoint toWindow(float x, float y) const noexcept;

 private:
  TPictureTurn FTurn;
  int FLeft;
  int FTop;
  int FWidth;
  int FHeight;
};

// The greyscale of a window, each row blended (bilinear) from the original when it is asked
// for: a scan that reads one row in five costs a fifth of turning the picture, and nothing is
// held but the original. Outside the picture the window is white. Matrix() turns the whole
// window once, on first use. Keeps `original` alive; may be read from several threads.
class TTurnedWindowSource final : public TLuminanceSource {
 public:
  // REQUIRES: original != nullptr; window.turn() made for the original's size.
  TTurnedWindowSource(TLuminanceSourcePtr original, const TTurnedWindow& window);

  [[nodiscard]] std::span<const std::uint8_t> Matrix() const override;
  std::span<const std::uint8_t> getRow(int y, std::vector<std::uint8_t>& row) const override;
  // `count` greys of row y from x = `left` on, into `out`: only those are turned.
  // REQUIRES: 0 <= y < Height(), 0 <= left, left + count <= Width().
  void getRowPart(int y, int left, int count, std::uint8_t* out) const;

 private:
  void turnRow(int y, std::uint8_t* out) const;

  TLuminanceSourcePtr FOriginal;
  std::span<const std::uint8_t> FPixels;
  TTurnedWindow FWindow;
  mutable std::once_flag FMatrixOnce;
  mutable std::vector<std::uint8_t> FMatrix;
  mutable std::atomic<bool> FMatrixTurned{false};
};

// Maps the result's points from `window` back into the original picture, and lowers its
// ORIENTATION by `degrees`, the turn, so that it says how the symbol lies in the original.
void mapWindowResult(const TTurnedWindow& window, double degrees, TReadResult& result);

}  // namespace tavoli
