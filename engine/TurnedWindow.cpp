/*
 * Serves the greys of a rectangle of the turned canvas: window coordinates are shifted by the
 * window's left and top, and the turn blends the row from the original's pixels. Rows are turned
 * on request until Matrix() has filled its buffer; an atomic flag then sends the row methods to
 * that buffer.
 */
#include "engine/TurnedWindow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/ResultTurn.h"

namespace tavoli {

TTurnedWindow::TTurnedWindow(const TPictureTurn& turn) noexcept
    : TTurnedWindow(turn, 0, 0, turn.width(), turn.height()) {}

TTurnedWindow::TTurnedWindow(const TPictureTurn& turn, int left, int top, int width,
                             int height) noexcept
    : FTurn(turn), FLeft(left), FTop(top), FWidth(width), FHeight(height) {}

TPictureTurn::TPoint TTurnedWindow::toOriginal(float x, float y) const noexcept {
  return FTurn.toOriginal(x + static_cast<float>(FLeft), y + static_cast<float>(FTop));
}

TPictureTurn::TPoint TTurnedWindow::toWindow(float x, float y) const noexcept {
  const TPictureTurn::TPoint onCanvas = FTurn.toTurned(x, y);
  return {onCanvas.x - static_cast<float>(FLeft), onCanvas.y - static_cast<float>(FTop)};
}

// FPixels views the matrix of the source FOriginal keeps alive; it reads the member because the
// parameter is already moved from, so FOriginal must stay declared first.
TTurnedWindowSource::TTurnedWindowSource(TLuminanceSourcePtr original, const TTurnedWindow& window)
    : TLuminanceSource(window.width(), window.height()),
      FOriginal(std::move(original)),
      FPixels(FOriginal->Matrix()),
      FWindow(window) {}

void TTurnedWindowSource::turnRow(int y, std::uint8_t* out) const {
  FWindow.turn().turnRow(FPixels.data(), y + FWindow.top(), FWindow.left(), Width(), out, 255);
}

std::span<const std::uint8_t> TTurnedWindowSource::Matrix() const {
  std::call_once(FMatrixOnce, [this] {
    const auto width = static_cast<std::size_t>(Width());
    FMatrix.resize(width * static_cast<std::size_t>(Height()));
    for (int y = 0; y < Height(); ++y) {
      turnRow(y, FMatrix.data() + static_cast<std::size_t>(y) * width);
    }
    // Stored after the last row is written, so a thread whose acquire load sees true also sees the
    // finished pixels.
    FMatrixTurned.store(true, std::memory_order_release);
  });
  return FMatrix;
}

// The span may point into FMatrix and leave `row` untouched, so callers must read the span.
std::span<const std::uint8_t> TTurnedWindowSource::getRow(int y,
                                                          std::vector<std::uint8_t>& row) const {
  const auto width = static_cast<std::size_t>(Width());
  // Once the whole window is turned, a row is only a view of it.
  if (FMatrixTurned.load(std::memory_order_acquire)) {
    return std::span<const std::uint8_t>(FMatrix).subspan(static_cast<std::size_t>(y) * width,
                                                          width);
  }
  if (row.size() < width) {
    row.resize(width);
  }
  turnRow(y, row.data());
  return {row.data(), width};
}

void TTurnedWindowSource::getRowPart(int y, int left, int count, std::uint8_t* out) const {
  if (FMatrixTurned.load(std::memory_order_acquire)) {
    // In a window 100 wide, y = 2 and left = 30 start at byte 230.
    const auto start = static_cast<std::size_t>(y) * static_cast<std::size_t>(Width()) +
                       static_cast<std::size_t>(left);
    std::copy_n(FMatrix.begin() + static_cast<std::ptrdiff_t>(start), count, out);
    return;
  }
  FWindow.turn().turnRow(FPixels.data(), y + FWindow.top(), FWindow.left() + left, count, out, 255);
}

// lround takes halves away from zero, so 12.5 degrees is passed on as -13; the points use the
// window's own turn, not this rounded value.
void mapWindowResult(const TTurnedWindow& window, double degrees, TReadResult& result) {
  // The picture was turned counter-clockwise, so the symbol lies that much less further on.
  turnResultBack(result, -std::lround(degrees), [&window](float x, float y) {
    const TPictureTurn::TPoint original = window.toOriginal(x, y);
    return std::array<float, 2>{original.x, original.y};
  });
}

}  // namespace tavoli
