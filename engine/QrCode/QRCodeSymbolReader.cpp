#include "engine/QrCode/QRCodeSymbolReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/Common/DetectorResult.h"
#include "engine/Common/GridSampler.h"
#include "engine/Common/PerspectiveTransform.h"
#include "engine/HybridBinarizer.h"
#include "engine/QrCode/Internal/AlignmentGrid.h"
#include "engine/QrCode/Internal/Detector.h"
#include "engine/QrCode/Internal/FinderPatternFinder.h"
#include "engine/QrCode/Internal/FinderPatternGroups.h"
#include "engine/QrCode/Internal/FinderPatternInfo.h"
#include "engine/QrCode/Internal/FormatProbe.h"
#include "engine/QrCode/Internal/GreyGrid.h"
#include "engine/QrCode/Internal/GridDimensions.h"
#include "engine/QrCode/Internal/InvertedMatrix.h"
#include "engine/QrCode/Internal/ReducedPicture.h"
#include "engine/QrCode/Internal/Version.h"
#include "engine/QrCode/QRCodeReader.h"
#include "engine/ResultPointImplementation.h"
#include "engine/Scan/Outline.h"

namespace tavoli::QrCode {
namespace {

// Each pattern pairs with this many of its nearest compatible neighbours: in a sheet of
// symbols whose quiet zones touch, a pattern's own two partners are among its four nearest,
// the rest are the neighbouring symbols' patterns.
constexpr std::size_t kNeighbours = 8;
// Groups kept, format tests and grid decodes tried per picture: every symbol of a crowded page
// with room for the cross-symbol groups, while a picture of noise stays bounded.
constexpr std::size_t kMaxGroups = 4096;
constexpr std::size_t kMaxDecodes = 512;
// Grids that do not decode sampled again (from the greys, through every alignment pattern),
// per picture, and how far both format copies together may be from a code word for that.
constexpr std::size_t kMaxRetries = 32;
constexpr int kMaxRetryFormatDistance = 6;
// Sides whose format information reads decoded per group.
constexpr std::size_t kMaxSidesDecoded = 3;
// Rows sampled over the picture height without TRY_HARDER. A finder pattern's centre is
// three modules tall, so a step of s rows finds every symbol whose modules are s / 3 pixels or
// more: 480 steps over the shorter side find modules of 2 pixels in a 12 MP photo, and a
// 1600 × 1200 picture is sampled every other row. More rows cost more than the 12 MP budget of a
// scan that finds nothing allows (see QrBench).
constexpr int kRowsSampled = 480;

// Whether `outline` is a plausible outline of the symbol whose finder pattern centres are given:
// convex, holding the three centres, and not much larger than the square they span (the centres
// lie three and a half modules in from the corners).
bool holdsFinderPatterns(const Quadrilateral& outline, const IResultPoint& topLeft,
                         const IResultPoint& topRight, const IResultPoint& bottomLeft) {
  float turn = 0.0f;
  float area = 0.0f;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point& a = outline[i];
    const Point& b = outline[(i + 1) % outline.size()];
    const Point& c = outline[(i + 2) % outline.size()];
    const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    if (i > 0 && cross * turn <= 0.0f) {
      return false;
    }
    turn = cross;
    area += a.x * b.y - b.x * a.y;
  }
  const float span = std::fabs((topRight.x() - topLeft.x()) * (bottomLeft.y() - topLeft.y()) -
                               (topRight.y() - topLeft.y()) * (bottomLeft.x() - topLeft.x()));
  constexpr float kMostAreaShare = 4.0f;
  return 0.5f * std::fabs(area) <= kMostAreaShare * span &&
         Scan::insideOutline(outline, topLeft.x(), topLeft.y()) &&
         Scan::insideOutline(outline, topRight.x(), topRight.y()) &&
         Scan::insideOutline(outline, bottomLeft.x(), bottomLeft.y());
}

Quadrilateral outlineOf(const Common::TPerspectiveTransform& transform, int dimension) {
  const auto side = static_cast<float>(dimension);
  std::array<float, 8> corners{0.0f, 0.0f, side, 0.0f, side, side, 0.0f, side};
  transform.transformPoints(corners);
  Quadrilateral outline{};
  for (std::size_t i = 0; i < 4; ++i) {
    outline[i] = {corners[2 * i], corners[2 * i + 1]};
  }
  return outline;
}

}  // namespace

int TQRCodeSymbolReader::rowStep(int width, int height, bool tryHarder) noexcept {
  if (tryHarder) {
    return 2;
  }
  // The shorter side sets the scale of what the picture shows, whichever way it was held; the
  // cost, rows times width, is then the same for a picture and its quarter turn.
  return std::max(2, std::min(width, height) / kRowsSampled);
}

std::vector<Scan::TFoundSymbol> TQRCodeSymbolReader::readAll(TBinaryBitmap& image,
                                                             const TDecodeHints* hints,
                                                             const Scan::TReadAreas& done,
                                                             std::size_t limit) {
  std::vector<Scan::TFoundSymbol> found;
  const Common::TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) {
    return found;
  }
  if (hints != nullptr && hints->contains(TDecodeHintType::PURE_BARCODE)) {
    return readPure(*matrix, hints, done);
  }
  const bool tryHarder = hints != nullptr && hints->contains(TDecodeHintType::TRY_HARDER);
  const int step = rowStep(matrix->width(), matrix->height(), tryHarder);
  const TLuminanceSource& source = image.LuminanceSource();
  readMatrix(*matrix, {source.Matrix(), source.Width(), source.Height()}, hints, done, limit, step,
             found);
  if (limit != 0 && found.size() >= limit) {
    return found;
  }
  Scan::TReadAreas seen = done;
  for (const Scan::TFoundSymbol& symbol : found) {
    seen.add(symbol.position);
  }
  // The copy with a shorter side of about kReducedSide pixels, then one of twice that where
  // the picture is large enough: a blurred symbol of middling modules reads on the second.
  // The scan's later passes bring the same greys with other thresholds: the reduced copies,
  // which make their own, would read the same again.
  const std::shared_ptr<const TLuminanceSource> shared = source.shared_from_this();
  const bool reducedBefore = FReducedSource.lock() == shared;
  FReducedSource = shared;
  const int factor = Internal::reductionFactor(source.Width(), source.Height());
  if (factor >= 2 && !reducedBefore) {
    // The larger copy is made first and the smaller one from it where the factors allow, so
    // the picture itself is read once.
    const int half = factor / 2;
    TLuminanceSourcePtr larger = half >= 2 ? Internal::reducedLuminances(source, half) : nullptr;
    TLuminanceSourcePtr smaller = larger && factor == 2 * half
                                      ? Internal::reducedLuminances(*larger, 2)
                                      : Internal::reducedLuminances(source, factor);
    for (const auto& [copy, reduction] : {std::pair{smaller, factor}, std::pair{larger, half}}) {
      if (!copy) {
        continue;
      }
      const std::size_t before = found.size();
      readReduced(copy, reduction, hints, seen, limit, found);
      for (std::size_t k = before; k < found.size(); ++k) {
        seen.add(found[k].position);
      }
    }
  }
  if (tryHarder && (limit == 0 || found.size() < limit)) {
    // Light-on-dark symbols (screens, dark labels) without the scan's inverted pass, which
    // costs every reader a second binarization.
    const Common::TBitMatrix inverted = Internal::invertedCopy(*matrix);
    // No greys: they are the right way round only for the matrix as it came.
    readMatrix(inverted, {}, hints, seen, limit, step, found);
  }
  return found;
}

void TQRCodeSymbolReader::readReduced(const TLuminanceSourcePtr& reduced, int factor,
                                      const TDecodeHints* hints, const Scan::TReadAreas& done,
                                      std::size_t limit, std::vector<Scan::TFoundSymbol>& found) {
  if (limit != 0 && found.size() >= limit) {
    return;
  }
  THybridBinarizer binarizer(reduced);
  TBinaryBitmap bitmap(&binarizer);
  const Common::TBitMatrix* matrix = bitmap.BlackMatrix();
  if (matrix == nullptr) {
    return;
  }
  const float scale = static_cast<float>(factor);
  Scan::TReadAreas reducedDone;
  for (Quadrilateral outline : done.areas()) {
    for (Point& p : outline) {
      p = {p.x / scale, p.y / scale};
    }
    reducedDone.add(outline);
  }
  std::vector<Scan::TFoundSymbol> small;
  // Every other row: the copy is small, and its modules are what a close-up's are at this
  // scale, so the step the picture's own size asks for would miss nothing but cost little less.
  readMatrix(*matrix, {reduced->Matrix(), reduced->Width(), reduced->Height()}, hints, reducedDone,
             limit == 0 ? 0 : limit - found.size(), 2, small);
  for (Scan::TFoundSymbol& symbol : small) {
    for (Point& p : symbol.position) {
      p = {p.x * scale, p.y * scale};
    }
    std::vector<IResultPointPtr> points;
    for (const IResultPointPtr& point : symbol.result->resultPoints()) {
      points.push_back(
          point ? TResultPointHelpers::CreateResultPoint(point->x() * scale, point->y() * scale)
                : point);
    }
    symbol.result->setResultPoints(std::move(points));
    found.push_back(std::move(symbol));
  }
}

std::unique_ptr<TDecoderResult> TQRCodeSymbolReader::decodeAlignmentGrid(
    const Common::TBitMatrix& image, const Internal::TFinderPatternInfo& info,
    const Common::TDetectorResult& detected, float moduleSize, const TDecodeHints* hints) {
  const int side = detected.bits().height();
  const std::vector<IResultPointPtr>& points = detected.points();
  const IResultPoint* alignment = points.size() > 3 ? points[3].get() : nullptr;
  std::optional<Common::TBitMatrix> bits = Internal::sampleAlignmentGrid(
      image,
      Internal::TDetector::buildTransform(*info.topLeft(), *info.topRight(), *info.bottomLeft(),
                                          side, alignment),
      side, moduleSize);
  return bits ? FDecoder.decode(*bits, hints) : nullptr;
}

std::unique_ptr<Common::TDetectorResult> TQRCodeSymbolReader::sampleParallelogram(
    const Common::TBitMatrix& image, const Internal::TFinderPatternInfo& info, int side) {
  std::optional<Common::TBitMatrix> bits = Common::TGridSampler::sampleGrid(
      image, side, side,
      Internal::TDetector::buildTransform(*info.topLeft(), *info.topRight(), *info.bottomLeft(),
                                          side, nullptr));
  if (!bits) {
    return nullptr;
  }
  return std::make_unique<Common::TDetectorResult>(
      std::move(*bits),
      std::vector<IResultPointPtr>{info.bottomLeft(), info.topLeft(), info.topRight()});
}

std::unique_ptr<TDecoderResult> TQRCodeSymbolReader::decodeGreyGrid(
    const Common::TBitMatrix& image, const Internal::TGreyPlane& grey,
    const Internal::TFinderPatternInfo& info, const Common::TDetectorResult& detected,
    const TDecodeHints* hints) {
  const int side = detected.bits().height();
  const std::vector<IResultPointPtr>& points = detected.points();
  const IResultPoint* alignment = points.size() > 3 ? points[3].get() : nullptr;
  // A blurred picture shows alignment patterns where there are none: the corners' own
  // parallelogram is tried too.
  for (const IResultPoint* corner : {alignment, static_cast<const IResultPoint*>(nullptr)}) {
    const Common::TPerspectiveTransform transform = Internal::TDetector::buildTransform(
        *info.topLeft(), *info.topRight(), *info.bottomLeft(), side, corner);
    if (corner == nullptr && alignment != nullptr) {
      if (std::optional<Common::TBitMatrix> bits =
              Common::TGridSampler::sampleGrid(image, side, side, transform)) {
        if (std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(*bits, hints)) {
          return decoded;
        }
      }
    }
    if (grey.pixels.empty()) {
      continue;
    }
    if (std::optional<Common::TBitMatrix> bits = Internal::sampleGreyGrid(grey, transform, side)) {
      if (std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(*bits, hints)) {
        return decoded;
      }
    }
  }
  return nullptr;
}

TQRCodeSymbolReader::TGroupRead TQRCodeSymbolReader::readGroup(
    const Common::TBitMatrix& image, const Internal::TGreyPlane& grey,
    Internal::TDetector& detector, const Internal::TFinderPatternInfo& info, float moduleSize,
    const TDecodeHints* hints, TDecodeBudget& budget) {
  const Internal::TFinderPattern& topLeft = *info.topLeft();
  const Internal::TFinderPattern& topRight = *info.topRight();
  const Internal::TFinderPattern& bottomLeft = *info.bottomLeft();
  // The first side whose format information reads and whose grid decodes; a wrong side
  // passes the format test now and then (its first copy lies near the top-left pattern
  // whatever the side), so a few are tried.
  Internal::TGridDimensions dimensions =
      Internal::gridDimensions(detector, topLeft, topRight, bottomLeft, moduleSize);
  // Best-read format information first; the estimate's order among equals.
  std::array<int, Internal::TGridDimensions::kMaxDimensions> distances{};
  for (std::size_t k = 0; k < dimensions.count; ++k) {
    distances[k] = Internal::formatInformationDistance(image, topLeft, topRight, bottomLeft,
                                                       dimensions.sides[k]);
  }
  for (std::size_t k = 1; k < dimensions.count; ++k) {
    for (std::size_t m = k; m > 0 && distances[m] < distances[m - 1]; --m) {
      std::swap(distances[m], distances[m - 1]);
      std::swap(dimensions.sides[m], dimensions.sides[m - 1]);
    }
  }
  TGroupRead read;
  std::size_t tried = 0;
  for (std::size_t k = 0; k < dimensions.count && !read.decoded && tried < kMaxSidesDecoded; ++k) {
    if (!Internal::formatInformationReads(image, topLeft, topRight, bottomLeft,
                                          dimensions.sides[k])) {
      continue;
    }
    ++tried;
    if (budget.decodes++ == kMaxDecodes) {
      break;
    }
    // The second tries cost several grid samples each: only for format information that
    // reads nearly clean, and a bounded number per picture, as a busy page of text passes
    // the format test many times over.
    const bool tryMore = distances[k] <= kMaxRetryFormatDistance && budget.retries < kMaxRetries;
    read.detected = detector.detectWithDimension(info, moduleSize, dimensions.sides[k]);
    if (!read.detected && tryMore) {
      // An alignment pattern found in the wrong place can throw the grid off the picture:
      // the corners' parallelogram then.
      read.detected = sampleParallelogram(image, info, dimensions.sides[k]);
    }
    if (!read.detected) {
      continue;
    }
    read.decoded = FDecoder.decode(read.detected->bits(), hints);
    if (!read.decoded && tryMore) {
      ++budget.retries;
      read.decoded = decodeAlignmentGrid(image, info, *read.detected, moduleSize, hints);
      if (!read.decoded) {
        read.decoded = decodeGreyGrid(image, grey, info, *read.detected, hints);
      }
    }
  }
  return read;
}

void TQRCodeSymbolReader::readMatrix(const Common::TBitMatrix& matrix,
                                     const Internal::TGreyPlane& grey, const TDecodeHints* hints,
                                     const Scan::TReadAreas& done, std::size_t limit, int rowStep,
                                     std::vector<Scan::TFoundSymbol>& found) {
  const Common::TBitMatrix* const image = &matrix;
  const TResultPointCallback* callback = resultPointCallback(hints);
  Internal::TFinderPatternFinder finder(*image,
                                        callback != nullptr ? *callback : TResultPointCallback());
  std::vector<Internal::IFinderPatternPtr> candidates;
  for (const Internal::IFinderPatternPtr& candidate :
       finder.findAll(rowStep, kMaxCandidates, true)) {
    if (!done.contains(candidate->x(), candidate->y())) {
      candidates.push_back(candidate);
    }
  }
  const std::vector<Internal::TFinderPatternGroup> groups =
      Internal::groupFinderPatterns(candidates, kNeighbours, kMaxGroups);

  std::vector<bool> used(candidates.size(), false);
  Internal::TDetector detector(*image);
  Scan::TReadAreas read;
  TDecodeBudget budget;
  for (const Internal::TFinderPatternGroup& group : groups) {
    if (used[group.indices[0]] || used[group.indices[1]] || used[group.indices[2]]) {
      continue;
    }
    const Internal::TFinderPatternInfo info(std::array<Internal::IFinderPatternPtr, 3>{
        candidates[group.indices[0]], candidates[group.indices[1]], candidates[group.indices[2]]});
    const Internal::TFinderPattern& topLeft = *info.topLeft();
    const Internal::TFinderPattern& topRight = *info.topRight();
    const Internal::TFinderPattern& bottomLeft = *info.bottomLeft();
    const float moduleSize = detector.estimateModuleSize(topLeft, topRight, bottomLeft);
    if (!(moduleSize >= 1.0f)) {  // also refuses NaN
      continue;
    }
    TGroupRead groupRead = readGroup(*image, grey, detector, info, moduleSize, hints, budget);
    if (budget.decodes > kMaxDecodes) {
      break;
    }
    if (!groupRead.decoded) {
      continue;
    }
    const std::unique_ptr<Common::TDetectorResult>& detected = groupRead.detected;
    const std::unique_ptr<TDecoderResult>& decoded = groupRead.decoded;
    std::vector<IResultPointPtr> points = detected->points();
    const int side = detected->bits().height();
    const IResultPoint* alignment = points.size() > 3 ? points[3].get() : nullptr;
    // The grid's own frame: top-left, top-right, bottom-right, bottom-left is clockwise in the
    // picture, for a mirrored symbol too (whose printed top-right is our bottom-left).
    Quadrilateral outline = outlineOf(
        Internal::TDetector::buildTransform(topLeft, topRight, bottomLeft, side, alignment), side);
    // A grid read through a second try may carry an alignment pattern found in the wrong place,
    // which folds the outline away from the symbol: the finder patterns' parallelogram then.
    if (alignment != nullptr && !holdsFinderPatterns(outline, topLeft, topRight, bottomLeft)) {
      outline = outlineOf(
          Internal::TDetector::buildTransform(topLeft, topRight, bottomLeft, side, nullptr), side);
    }
    read.add(outline);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      // The symbol's own patterns, and anything inside it that looked like one.
      if (!used[i] && read.contains(candidates[i]->x(), candidates[i]->y())) {
        used[i] = true;
      }
    }
    used[group.indices[0]] = used[group.indices[1]] = used[group.indices[2]] = true;
    found.push_back({TQRCodeReader::makeResult(*decoded, std::move(points)), outline});
    if (limit != 0 && found.size() >= limit) {
      break;
    }
  }
}

std::vector<Scan::TFoundSymbol> TQRCodeSymbolReader::readPure(const Common::TBitMatrix& matrix,
                                                              const TDecodeHints* hints,
                                                              const Scan::TReadAreas& done) {
  std::vector<Scan::TFoundSymbol> found;
  const std::optional<std::array<int, 2>> leftTop = matrix.getTopLeftOnBit();
  const std::optional<std::array<int, 2>> rightBottom = matrix.getBottomRightOnBit();
  if (!leftTop || !rightBottom) {
    return found;
  }
  // The symbol is taken to be square, as samplePureSymbol takes it.
  const auto left = static_cast<float>((*leftTop)[0]);
  const auto top = static_cast<float>((*leftTop)[1]);
  const auto side = static_cast<float>((*rightBottom)[1] - (*leftTop)[1] + 1);
  if (done.contains(left + side / 2.0f, top + side / 2.0f)) {
    return found;
  }
  std::optional<Common::TBitMatrix> bits = TQRCodeReader::samplePureSymbol(matrix);
  if (!bits) {
    return found;
  }
  const std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(*bits, hints);
  if (!decoded) {
    return found;
  }
  const Quadrilateral outline{Point{left, top}, Point{left + side, top},
                              Point{left + side, top + side}, Point{left, top + side}};
  found.push_back({TQRCodeReader::makeResult(*decoded, {}), outline});
  return found;
}

}  // namespace tavoli::QrCode
