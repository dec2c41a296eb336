/*
 * Runs one decode, boxes the result's points and reports the symbol unless the box's centre lies
 * in an area already read.
 */
#include "engine/Scan/FirstSymbolReader.h"

#include <algorithm>
#include <utility>

#include "engine/Scan/Outline.h"

namespace tavoli::Scan {

// Null hints become an empty dictionary, so decode gets a valid pointer either way.
TFirstSymbolReader::TFirstSymbolReader(std::unique_ptr<IReader> reader, const TDecodeHints* hints)
    : FReader(std::move(reader)), FHints(hints != nullptr ? *hints : TDecodeHints{}) {}

std::vector<TFoundSymbol> TFirstSymbolReader::readAll(TBinaryBitmap& image,
                                                      const TDecodeHints* /*hints*/,
                                                      const TReadAreas& done,
                                                      std::size_t /*limit*/) {
  FReader->reset();
  std::unique_ptr<TReadResult> result = FReader->decode(image, &FHints);
  if (!result) {
    return {};
  }
  std::vector<Quadrilateral> corners;
  for (const IResultPointPtr& point : result->resultPoints()) {
    if (point) {
      const Point p{point->x(), point->y()};
      // Each point becomes a zero-size quadrilateral to suit boundingOutline: (10, 50) and (90,
      // 50) give a flat box centred on (50, 50).
      corners.push_back({p, p, p, p});
    }
  }
  // boundingOutline reads the first element, so an empty list must stop here.
  if (corners.empty()) {
    return {};
  }
  const Quadrilateral outline = boundingOutline(corners);
  const Point centre = outlineCentre(outline);
  if (done.contains(centre.x, centre.y)) {
    return {};
  }
  std::vector<TFoundSymbol> found;
  found.push_back({std::move(result), outline, {}});
  return found;
}

}  // namespace tavoli::Scan
