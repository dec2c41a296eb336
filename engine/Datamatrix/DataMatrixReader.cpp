#include "engine/Datamatrix/DataMatrixReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/BarcodeFormat.h"
#include "engine/BinaryBitmap.h"
#include "engine/Common/PerspectiveTransform.h"
#include "engine/Datamatrix/Internal/BlobOutline.h"
#include "engine/Datamatrix/Internal/Detector.h"
#include "engine/Datamatrix/Internal/LuminanceGrid.h"
#include "engine/Datamatrix/Internal/SymbolCandidates.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"
#include "engine/Datamatrix/Internal/TimingGrid.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli::Datamatrix {
namespace {

// The largest ECC 200 symbol is 144 modules a side.
constexpr int kMaxDimension = 144;
// Patches tried after the picture's centre. Each costs one detection and at most one decode,
// tens of microseconds, so a cluttered picture stays cheap.
constexpr std::size_t kMaxCandidates = 8;
// Sizes read from a symbol's fitted edges, the best-matching first.
constexpr std::size_t kMaxOutlinedGrids = 3;
// The smallest starting box, the detector's own default.
constexpr int kMinStartBox = 10;
// Pixels beyond a patch's own size that a detector started in it may still grow: a quiet zone
// and the cell the patch's box may have cut off.
constexpr int kBoxMargin = 16;
// Modules a symbol found from a part of it may reach beyond that part, and the largest module
// size that counts (a patch's estimate, from its density of colour changes, is rough).
constexpr float kModulesForBox = 48.0f;
constexpr float kMaxModuleForBox = 40.0f;

}  // namespace

std::unique_ptr<TReadResult> TDataMatrixReader::decode(TBinaryBitmap& image) {
  return decode(image, nullptr);
}

std::unique_ptr<TReadResult> TDataMatrixReader::decode(TBinaryBitmap& image,
                                                       const TDecodeHints* hints) {
  // Pictures too small for the binarizer have no black matrix: nothing to read.
  const Common::TBitMatrix* blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr) {
    return nullptr;
  }
  if (hints != nullptr && hints->contains(TDecodeHintType::PURE_BARCODE)) {
    const std::optional<Common::TBitMatrix> bits = samplePureGrid(*blackMatrix);
    if (!bits) {
      return nullptr;
    }
    const std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(*bits);
    return decoded ? makeResult(*decoded, {}) : nullptr;
  }
  const TLuminanceSource& luminances = image.LuminanceSource();
  std::optional<TLocatedSymbol> symbol = readFromCentre(*blackMatrix, luminances);
  if (!symbol) {
    for (const Internal::TSymbolCandidate& candidate :
         Internal::findSymbolCandidates(*blackMatrix, kMaxCandidates)) {
      symbol = readAt(candidate, *blackMatrix, luminances);
      if (symbol) {
        break;
      }
    }
  }
  return symbol ? makeResult(*symbol->decoded, std::move(symbol->points)) : nullptr;
}

std::unique_ptr<TReadResult> TDataMatrixReader::makeResult(const TDecoderResult& decoded,
                                                           std::vector<IResultPointPtr> points) {
  auto result = std::make_unique<TReadResult>(decoded.Text(), decoded.RawBytes(), std::move(points),
                                              TBarcodeFormat::DATA_MATRIX);
  if (decoded.ByteSegments()) {
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                        TResultMetaData::CreateByteSegmentsMetadata(decoded.ByteSegments()));
  }
  if (!decoded.ECLevel().empty()) {
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        TResultMetaData::CreateStringMetadata(decoded.ECLevel()));
  }
  if (!decoded.SymbologyIdentifier().empty()) {
    result->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                        TResultMetaData::CreateStringMetadata(decoded.SymbologyIdentifier()));
  }
  return result;
}

std::optional<TDataMatrixReader::TLocatedSymbol> TDataMatrixReader::attempt(
    const Internal::TDataMatrixDetector& detector, const Common::TBitMatrix& blackMatrix,
    const TLuminanceSource& luminances) {
  // The white rectangle is grown once: its corners serve the detector's own grid and, when that
  // does not decode, the fitted outline.
  const std::optional<std::array<IResultPointPtr, 4>> rough = detector.roughCorners();
  if (!rough) {
    return std::nullopt;
  }
  if (const std::unique_ptr<Common::TDetectorResult> detectorResult = detector.detect(*rough)) {
    if (std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(detectorResult->bits())) {
      const std::vector<IResultPointPtr>& points = detectorResult->points();
      // The detector's points are the centres of the corner modules: the outline lies half a
      // module further out.
      const int columns = detectorResult->bits().width();
      const int rows = detectorResult->bits().height();
      const auto c = static_cast<float>(columns);
      const auto r = static_cast<float>(rows);
      std::array<float, 8> outer{0.0f, 0.0f, c, 0.0f, c, r, 0.0f, r};
      Common::TPerspectiveTransform::quadrilateralToQuadrilateral(
          0.5f, 0.5f, c - 0.5f, 0.5f, c - 0.5f, r - 0.5f, 0.5f, r - 0.5f, points[0]->x(),
          points[0]->y(), points[3]->x(), points[3]->y(), points[2]->x(), points[2]->y(),
          points[1]->x(), points[1]->y())
          .transformPoints(outer);
      return TLocatedSymbol{std::move(decoded), points,
                            Internal::TOutlineCorners{.topLeft = {outer[0], outer[1]},
                                                      .bottomLeft = {outer[6], outer[7]},
                                                      .bottomRight = {outer[4], outer[5]},
                                                      .topRight = {outer[2], outer[3]}},
                            columns, rows};
    }
  }
  // The size counted along the timing edges between rough corners is easily a module or two
  // off once the symbol is turned, slanted or blurred: read it again from the fitted edges.
  const auto outlinePoint = [](const IResultPointPtr& p) {
    return Internal::TOutlinePoint{p->x(), p->y()};
  };
  // Around the symbol: top-left, top-right, bottom-right, bottom-left.
  return decodeOutlined({outlinePoint((*rough)[0]), outlinePoint((*rough)[3]),
                         outlinePoint((*rough)[2]), outlinePoint((*rough)[1])},
                        blackMatrix, luminances);
}

std::optional<TDataMatrixReader::TLocatedSymbol> TDataMatrixReader::readFromCentre(
    const Common::TBitMatrix& blackMatrix, const TLuminanceSource& luminances) {
  return attempt(Internal::TDataMatrixDetector(blackMatrix), blackMatrix, luminances);
}

std::optional<TDataMatrixReader::TLocatedSymbol> TDataMatrixReader::readAt(
    const Internal::TSymbolCandidate& candidate, const Common::TBitMatrix& blackMatrix,
    const TLuminanceSource& luminances, bool boundedBox) {
  // The detector grows its box from one starting point, and a symbol held anywhere but the
  // middle of a busy scene is never reached from the centre: start again inside each patch that
  // looks like a module grid. The box starts well inside the patch so that its sides meet the
  // symbol before anything around it.
  // With boundedBox, the box may grow by the patch's size again on each side, or by the largest
  // symbol of the patch's module size (a symbol of large modules leaves cells inside its solid
  // areas without colour changes, so its patch may be a small part of it), and no further:
  // beyond that it has joined the scene around, and growing it across a busy photo costs more
  // than all the rest of the search.
  const int margin =
      std::max({candidate.width, candidate.height,
                static_cast<int>(std::min(candidate.module, kMaxModuleForBox) * kModulesForBox)}) +
      kBoxMargin;
  const Common::Detector::TWhiteRectangleDetector::TSearchBox within =
      boundedBox
          ? Common::Detector::TWhiteRectangleDetector::TSearchBox{candidate.x -
                                                                      candidate.width / 2 - margin,
                                                                  candidate.y -
                                                                      candidate.height / 2 - margin,
                                                                  candidate.x +
                                                                      candidate.width / 2 + margin,
                                                                  candidate.y +
                                                                      candidate.height / 2 + margin}
          : Common::Detector::TWhiteRectangleDetector::TSearchBox{0, 0, blackMatrix.width() - 1,
                                                                  blackMatrix.height() - 1};
  const Internal::TDataMatrixDetector detector(
      blackMatrix, std::max(kMinStartBox, candidate.size / 3), candidate.x, candidate.y, within);
  if (std::optional<TLocatedSymbol> symbol = attempt(detector, blackMatrix, luminances)) {
    return symbol;
  }
  // The corner search needs light all round the symbol; in a busy scene a tilted label's
  // paper margin does not give it. The patch's dark blob, modules joined, does: the smallest
  // gap that joins the border's modules, and no more, keeps the scene out.
  const int reachX = candidate.width * 3 / 4 + 8;
  const int reachY = candidate.height * 3 / 4 + 8;
  // Half a module joins the border's modules; one pixel less keeps a quiet zone only a module
  // wide from joining the symbol to the scene around it; one pixel more allows for blur. The
  // search for every symbol leaves out the last: its pass over the picture's solid Ls reads the
  // blurred symbols it would.
  const int smallestGap = std::clamp(static_cast<int>(std::ceil(candidate.module / 2.0f)), 2, 10);
  const std::array<int, 3> gaps{smallestGap, smallestGap - 1, smallestGap + 1};
  for (std::size_t g = 0; g < (boundedBox ? 2u : gaps.size()); ++g) {
    const int gap = gaps[g];
    if (const auto quad =
            Internal::blobQuadrilateral(blackMatrix, candidate.x - reachX, candidate.y - reachY,
                                        candidate.x + reachX, candidate.y + reachY, gap)) {
      if (std::optional<TLocatedSymbol> symbol = decodeOutlined(*quad, blackMatrix, luminances)) {
        return symbol;
      }
    }
  }
  return std::nullopt;
}

std::optional<TDataMatrixReader::TLocatedSymbol> TDataMatrixReader::decodeOutlined(
    const std::array<Internal::TOutlinePoint, 4>& rough, const Common::TBitMatrix& blackMatrix,
    const TLuminanceSource& luminances, Internal::TEdgeSearch search) {
  for (const Internal::TOutlinedGrid& grid :
       Internal::outlinedGrids(blackMatrix, rough, kMaxOutlinedGrids, search)) {
    std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(grid.bits);
    if (!decoded) {
      // Modules of two or three pixels, blurred, run together in the black matrix while the
      // greyscale still shows each one a little darker or lighter than its neighbours.
      if (const std::optional<Common::TBitMatrix> bits = Internal::sampleLuminanceGrid(
              luminances, grid.corners, grid.bits.width(), grid.bits.height())) {
        decoded = FDecoder.decode(*bits);
      }
    }
    if (!decoded) {
      // A label on a curved case crowds its modules towards one side while its corners lie
      // right: the timing edges show where each column and row really is.
      if (const std::optional<Common::TBitMatrix> bits = Internal::sampleTimingGrid(
              blackMatrix, grid.corners, grid.bits.width(), grid.bits.height())) {
        decoded = FDecoder.decode(*bits);
      }
    }
    if (decoded) {
      const auto resultPoint = [](Internal::TOutlinePoint p) {
        return TResultPointHelpers::CreateResultPoint(p.x, p.y);
      };
      return TLocatedSymbol{
          std::move(decoded),
          {resultPoint(grid.corners.topLeft), resultPoint(grid.corners.bottomLeft),
           resultPoint(grid.corners.bottomRight), resultPoint(grid.corners.topRight)},
          grid.corners,
          grid.bits.width(),
          grid.bits.height()};
    }
  }
  return std::nullopt;
}

std::optional<Common::TBitMatrix> TDataMatrixReader::samplePureGrid(
    const Common::TBitMatrix& image) {
  const std::optional<std::array<int, 2>> firstDark = image.getTopLeftOnBit();
  const std::optional<std::array<int, 2>> lastDark = image.getBottomRightOnBit();
  if (!firstDark || !lastDark) {
    return std::nullopt;
  }
  const int firstX = (*firstDark)[0];
  const int firstY = (*firstDark)[1];
  int moduleSize = 0;
  if (!pureModuleWidth(firstX, firstY, image, moduleSize)) {
    return std::nullopt;
  }
  const int matrixWidth = ((*lastDark)[0] - firstX + 1) / moduleSize;
  const int matrixHeight = ((*lastDark)[1] - firstY + 1) / moduleSize;
  if (matrixWidth <= 0 || matrixHeight <= 0) {
    return std::nullopt;
  }
  // No ECC 200 size is larger; the decoder would refuse the grid anyway.
  if (matrixWidth > kMaxDimension || matrixHeight > kMaxDimension) {
    return std::nullopt;
  }
  // Sample each module at its centre pixel.
  const int nudge = moduleSize / 2;
  const int top = firstY + nudge;
  const int left = firstX + nudge;
  Common::TBitMatrix bits(matrixWidth, matrixHeight);
  for (int y = 0; y < matrixHeight; ++y) {
    const int iOffset = top + y * moduleSize;
    for (int x = 0; x < matrixWidth; ++x) {
      if (image.getBit(left + x * moduleSize, iOffset)) {
        bits.setBit(x, y, true);
      }
    }
  }
  return bits;
}

bool TDataMatrixReader::pureModuleWidth(int firstDarkX, int firstDarkY,
                                        const Common::TBitMatrix& image, int& moduleSize) {
  // The top row is a timing edge that starts with one dark module: its first dark run is one
  // module wide.
  const int width = image.width();
  int x = firstDarkX;
  while (x < width && image.getBit(x, firstDarkY)) {
    ++x;
  }
  if (x == width) {
    return false;
  }
  moduleSize = x - firstDarkX;
  return moduleSize != 0;
}

}  // namespace tavoli::Datamatrix
