#include "engine/TurnedPicture.h"

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Platform/Bitmap.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli {

TLuminanceSourcePtr turnedLuminances(const TLuminanceSource& source, const TPictureTurn& turn,
                                     std::int64_t maxPixels) {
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
  std::vector<IResultPointPtr> points;
  points.reserve(result.resultPoints().size());
  for (const IResultPointPtr& point : result.resultPoints()) {
    if (point) {
      const TPictureTurn::TPoint original = turn.toOriginal(point->x(), point->y());
      points.push_back(TResultPointHelpers::CreateResultPoint(original.x, original.y));
    } else {
      points.push_back(point);
    }
  }
  result.setResultPoints(std::move(points));
  // The picture was turned counter-clockwise, so the symbol lies that much less further on.
  std::int64_t orientation = 0;
  if (const TResultMetaData* meta = result.ResultMetaData(); meta != nullptr) {
    if (const auto it = meta->find(TResultMetadataType::ORIENTATION); it != meta->end()) {
      if (const auto* value = dynamic_cast<const TIntegerMetadata*>(it->second.get())) {
        orientation = std::int64_t{value->Value()} % 360;
      }
    }
  }
  const auto total = static_cast<int>((orientation + 720 - std::lround(degrees)) % 360);
  result.putMetadata(TResultMetadataType::ORIENTATION,
                     TResultMetaData::CreateIntegerMetadata(total));
}

}  // namespace tavoli
