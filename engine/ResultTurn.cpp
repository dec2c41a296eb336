/*
 * Rewrites a result in place: its points are mapped back first, then the turn is added to its
 * orientation. A second call would apply both again.
 */
#include "engine/ResultTurn.h"

#include <utility>
#include <vector>

#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli {

void turnResultBack(TReadResult& result, std::int64_t degrees, const TPointMap& toOriginal) {
  std::vector<IResultPointPtr> points;
  points.reserve(result.resultPoints().size());
  for (const IResultPointPtr& point : result.resultPoints()) {
    if (point) {
      const auto [x, y] = toOriginal(point->x(), point->y());
      // A new point is made because the old one may be shared with other holders.
      points.push_back(TResultPointHelpers::CreateResultPoint(x, y));
    } else {
      points.push_back(point);
    }
  }
  result.setResultPoints(std::move(points));

  // Widened: a stored orientation is small, but nothing stops a caller from storing any int.
  std::int64_t orientation = 0;
  if (const TResultMetaData* meta = result.ResultMetaData(); meta != nullptr) {
    if (const auto it = meta->find(TResultMetadataType::ORIENTATION); it != meta->end()) {
      // A null or non-integer value counts as 0 and is replaced below.
      if (const auto* value = dynamic_cast<const TIntegerMetadata*>(it->second.get())) {
        orientation = value->Value();
      }
    }
  }
  // Each remainder lies within -359 to 359, so adding 720 keeps the sum positive: 90 with -180
  // gives 630 % 360 = 270.
  const std::int64_t sum = (orientation % 360 + degrees % 360 + 720) % 360;
  result.putMetadata(TResultMetadataType::ORIENTATION,
                     TResultMetaData::CreateIntegerMetadata(static_cast<int>(sum)));
}

}  // namespace tavoli
