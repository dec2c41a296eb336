/*
 * Turns a whole greyscale picture in one go into a canvas-sized buffer served as a luminance
 * source, and maps a result found there back by treating the canvas as one full-size window.
 */
#include "engine/TurnedPicture.h"

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Platform/Bitmap.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/TurnedWindow.h"

namespace tavoli {

TLuminanceSourcePtr turnedLuminances(const TLuminanceSource& source, const TPictureTurn& turn,
                                     std::int64_t maxPixels) {
  // Comes before the buffer is allocated, so a canvas over the limits costs no memory.
  if (turn.width() > Platform::kMaxPictureSide || turn.height() > Platform::kMaxPictureSide ||
      !Platform::pictureSizeAcceptable(turn.width(), turn.height(), maxPixels)) {
    return nullptr;
  }
  std::vector<std::uint8_t> turned(static_cast<std::size_t>(turn.pixels()));
  turn.turn(source.Matrix().data(), turned.data(), 255);
  return std::make_shared<TRGBLuminanceSource>(turned, turn.width(), turn.height(),
                                               TBitmapFormat::Gray8);
}

void mapTurnedResult(const TPictureTurn& turn, double degrees, TReadResult& result) {
  mapWindowResult(TTurnedWindow(turn), degrees, result);
}

}  // namespace tavoli
