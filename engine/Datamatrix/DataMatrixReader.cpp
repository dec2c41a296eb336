#include "engine/Datamatrix/DataMatrixReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/BarcodeFormat.h"
#include "engine/BinaryBitmap.h"
#include "engine/Datamatrix/Internal/Detector.h"
#include "engine/Datamatrix/Internal/LuminanceGrid.h"
#include "engine/Datamatrix/Internal/SymbolCandidates.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"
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

}  // namespace

std::unique_ptr<TReadResult> TDataMatrixReader::decode(TBinaryBitmap& image) {
  return decode(image, nullptr);
}

std::unique_ptr<TReadResult> TDataMatrixReader::decode(TBinaryBitmap& image, TDecodeHints* hints) {
  // Pictures too small for the binarizer have no black matrix: nothing to read.
  const Common::TBitMatrix* blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr) {
    return nullptr;
  }
  std::unique_ptr<TDecoderResult> decoderResult;
  std::vector<IResultPointPtr> points;
  if (hints != nullptr && hints->contains(TDecodeHintType::PURE_BARCODE)) {
    const std::optional<Common::TBitMatrix> bits = samplePureGrid(*blackMatrix);
    if (!bits) {
      return nullptr;
    }
    decoderResult = FDecoder.decode(*bits);
  } else {
    decoderResult = detectAndDecode(*blackMatrix, image.LuminanceSource(), points);
  }
  if (!decoderResult) {
    return nullptr;
  }
  auto result = std::make_unique<TReadResult>(decoderResult->Text(), decoderResult->RawBytes(),
                                              std::move(points), TBarcodeFormat::DATA_MATRIX);
  if (decoderResult->ByteSegments()) {
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                        TResultMetaData::CreateByteSegmentsMetadata(decoderResult->ByteSegments()));
  }
  if (!decoderResult->ECLevel().empty()) {
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        TResultMetaData::CreateStringMetadata(decoderResult->ECLevel()));
  }
  return result;
}

std::unique_ptr<TDecoderResult> TDataMatrixReader::detectAndDecode(
    const Common::TBitMatrix& blackMatrix, const TLuminanceSource& luminances,
    std::vector<IResultPointPtr>& points) {
  const auto attempt =
      [&](const Internal::TDataMatrixDetector& detector) -> std::unique_ptr<TDecoderResult> {
    if (const std::unique_ptr<Common::TDetectorResult> detectorResult = detector.detect()) {
      if (std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(detectorResult->bits())) {
        points = detectorResult->points();
        return decoded;
      }
    }
    // The size counted along the timing edges between rough corners is easily a module or two
    // off once the symbol is turned, slanted or blurred: read it again from the fitted edges.
    const std::optional<std::array<IResultPointPtr, 4>> rough = detector.roughCorners();
    if (!rough) {
      return nullptr;
    }
    const auto outlinePoint = [](const IResultPointPtr& p) {
      return Internal::TOutlinePoint{p->x(), p->y()};
    };
    // Around the symbol: top-left, top-right, bottom-right, bottom-left.
    return decodeOutlined({outlinePoint((*rough)[0]), outlinePoint((*rough)[3]),
                           outlinePoint((*rough)[2]), outlinePoint((*rough)[1])},
                          blackMatrix, luminances, points);
  };
  if (std::unique_ptr<TDecoderResult> decoded =
          attempt(Internal::TDataMatrixDetector(blackMatrix))) {
    return decoded;
  }
  // The detector grows its box from one starting point, and a symbol held anywhere but the
  // middle of a busy scene is never reached from the centre: start again inside each patch that
  // looks like a module grid. The box starts well inside the patch so that its sides meet the
  // symbol before anything around it.
  for (const Internal::TSymbolCandidate& candidate :
       Internal::findSymbolCandidates(blackMatrix, kMaxCandidates)) {
    const Internal::TDataMatrixDetector detector(
        blackMatrix, std::max(kMinStartBox, candidate.size / 3), candidate.x, candidate.y);
    if (std::unique_ptr<TDecoderResult> decoded = attempt(detector)) {
      return decoded;
    }
    // The corner search needs light all round the symbol; in a busy scene a tilted label's
    // paper margin does not give it. The patch's dark blob, modules joined, does: the smallest
    // gap that joins the border's modules, and no more, keeps the scene out.
    const int reachX = candidate.width * 3 / 4 + 8;
    const int reachY = candidate.height * 3 / 4 + 8;
    // Half a module joins the border's modules; one pixel more allows for blur; one pixel less
    // keeps a quiet zone only a module wide from joining the symbol to the scene around it.
    const int smallestGap = std::clamp(static_cast<int>(std::ceil(candidate.module / 2.0f)), 2, 6);
    for (const int gap : {smallestGap, smallestGap + 1, smallestGap - 1}) {
      if (const auto quad =
              Internal::blobQuadrilateral(blackMatrix, candidate.x - reachX, candidate.y - reachY,
                                          candidate.x + reachX, candidate.y + reachY, gap)) {
        if (std::unique_ptr<TDecoderResult> decoded =
                decodeOutlined(*quad, blackMatrix, luminances, points)) {
          return decoded;
        }
      }
    }
  }
  return nullptr;
}

std::unique_ptr<TDecoderResult> TDataMatrixReader::decodeOutlined(
    const std::array<Internal::TOutlinePoint, 4>& rough, const Common::TBitMatrix& blackMatrix,
    const TLuminanceSource& luminances, std::vector<IResultPointPtr>& points) {
  for (const Internal::TOutlinedGrid& grid :
       Internal::outlinedGrids(blackMatrix, rough, kMaxOutlinedGrids)) {
    std::unique_ptr<TDecoderResult> decoded = FDecoder.decode(grid.bits);
    if (!decoded) {
      // Modules of two or three pixels, blurred, run together in the black matrix while the
      // greyscale still shows each one a little darker or lighter than its neighbours.
      if (const std::optional<Common::TBitMatrix> bits = Internal::sampleLuminanceGrid(
              luminances, grid.corners, grid.bits.width(), grid.bits.height())) {
        decoded = FDecoder.decode(*bits);
      }
    }
    if (decoded) {
      const auto resultPoint = [](Internal::TOutlinePoint p) {
        return TResultPointHelpers::CreateResultPoint(p.x, p.y);
      };
      points = {resultPoint(grid.corners.topLeft), resultPoint(grid.corners.bottomLeft),
                resultPoint(grid.corners.bottomRight), resultPoint(grid.corners.topRight)};
      return decoded;
    }
  }
  return nullptr;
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
