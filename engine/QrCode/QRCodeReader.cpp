/*
 * Reads one QR Code from a picture and packs the decoded text, points and metadata into a result.
 * The black matrix becomes a grid of one bit per module, either through the detector or, with the
 * PURE_BARCODE hint, through direct sampling of an upright symbol that fills the dark area.
 * FDecoder decodes that grid, and makeResult copies over what the decoder reported. A null return
 * from any stage ends the read with nullptr.
 */
#include "engine/QrCode/QRCodeReader.h"

#include <utility>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/BinaryBitmap.h"
#include "engine/Common/Detector/MathUtils.h"
#include "engine/QrCode/Internal/Detector.h"
#include "engine/QrCode/Internal/QRCodeDecoderMetaData.h"
#include "engine/ResultMetaData.h"

namespace tavoli::QrCode {
namespace {

namespace MathUtils = Common::Detector::MathUtils;

// The largest QR symbol, version 40, is 177 modules a side.
constexpr int kMaxDimension = 177;

}  // namespace

std::unique_ptr<TReadResult> TQRCodeReader::decode(TBinaryBitmap& image) {
  return decode(image, nullptr);
}

std::unique_ptr<TReadResult> TQRCodeReader::decode(TBinaryBitmap& image,
                                                   const TDecodeHints* hints) {
  const Common::TBitMatrix* blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr) {
    return nullptr;
  }
  std::unique_ptr<TDecoderResult> decoderResult;
  std::vector<IResultPointPtr> points;
  // The presence of the hint decides, not its value. This path leaves points empty, so its result
  // carries no positions.
  if (hints != nullptr && hints->contains(TDecodeHintType::PURE_BARCODE)) {
    std::optional<Common::TBitMatrix> bits = samplePureSymbol(*blackMatrix);
    if (!bits) {
      return nullptr;
    }
    decoderResult = FDecoder.decode(*bits, hints);
  } else {
    Internal::TDetector detector(*blackMatrix);
    std::unique_ptr<Common::TDetectorResult> detectorResult = detector.detect(hints);
    if (!detectorResult) {
      return nullptr;
    }
    decoderResult = FDecoder.decode(detectorResult->bits(), hints);
    points = detectorResult->points();
  }
  if (!decoderResult) {
    return nullptr;
  }
  return makeResult(*decoderResult, std::move(points));
}

std::unique_ptr<TReadResult> TQRCodeReader::makeResult(const TDecoderResult& decoderResult,
                                                       std::vector<IResultPointPtr> points) {
  // A mirrored symbol was read transposed: put its points back in the printed order.
  if (const auto* metaData =
          dynamic_cast<const Internal::TQRCodeDecoderMetaData*>(decoderResult.Other())) {
    // Must run before the points are moved into the result. The empty list of a directly sampled
    // symbol passes through unchanged.
    metaData->applyMirroredCorrection(points);
  }
  auto result = std::make_unique<TReadResult>(decoderResult.Text(), decoderResult.RawBytes(),
                                              std::move(points), TBarcodeFormat::QR_CODE);
  if (decoderResult.ByteSegments()) {
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                        TResultMetaData::CreateByteSegmentsMetadata(decoderResult.ByteSegments()));
  }
  if (!decoderResult.ECLevel().empty()) {
    result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                        TResultMetaData::CreateStringMetadata(decoderResult.ECLevel()));
  }
  // Sequence number and parity are stored only together, and only for a symbol that belongs to a
  // series.
  if (decoderResult.StructuredAppend()) {
    result->putMetadata(
        TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
        TResultMetaData::CreateIntegerMetadata(decoderResult.StructuredAppendSequenceNumber()));
    result->putMetadata(
        TResultMetadataType::STRUCTURED_APPEND_PARITY,
        TResultMetaData::CreateIntegerMetadata(decoderResult.StructuredAppendParity()));
  }
  if (!decoderResult.SymbologyIdentifier().empty()) {
    result->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                        TResultMetaData::CreateStringMetadata(decoderResult.SymbologyIdentifier()));
  }
  if (!decoderResult.CharacterSetFallback().empty()) {
    result->putMetadata(
        TResultMetadataType::CHARACTER_SET_FALLBACK,
        TResultMetaData::CreateStringMetadata(decoderResult.CharacterSetFallback()));
  }
  return result;
}

// Finds the corners of the dark area, measures the module size on the finder pattern, and reads
// one pixel near the centre of each module. It does not correct rotation or perspective, and gives
// nullopt when the measurements do not fit a square symbol.
std::optional<Common::TBitMatrix> TQRCodeReader::samplePureSymbol(const Common::TBitMatrix& image) {
  const std::optional<std::array<int, 2>> leftTopBlack = image.getTopLeftOnBit();
  const std::optional<std::array<int, 2>> rightBottomBlack = image.getBottomRightOnBit();
  if (!leftTopBlack || !rightBottomBlack) {
    return std::nullopt;
  }
  float moduleSize = 0.0f;
  if (!pureModuleSize(*leftTopBlack, image, moduleSize)) {
    return std::nullopt;
  }
  int top = (*leftTopBlack)[1];
  const int bottom = (*rightBottomBlack)[1];
  int left = (*leftTopBlack)[0];
  int right = (*rightBottomBlack)[0];
  // A single dark row or column has no area to sample.
  if (left >= right || top >= bottom) {
    return std::nullopt;
  }
  if (bottom - top != right - left) {
    // Take the symbol to be square; samples beyond the picture's right edge read as light.
    right = left + (bottom - top);
  }
  // A width of 210 pixels with modules of 10 gives 21. The conversions return an optional, which
  // has to be checked before use.
  const std::optional<int> matrixWidth =
      MathUtils::roundTiesToEven(static_cast<float>(right - left + 1) / moduleSize);
  const std::optional<int> matrixHeight =
      MathUtils::roundTiesToEven(static_cast<float>(bottom - top + 1) / moduleSize);
  if (!matrixWidth || !matrixHeight || *matrixWidth <= 0 || *matrixHeight <= 0 ||
      *matrixHeight != *matrixWidth) {
    return std::nullopt;
  }
  // The count comes from measured geometry: refuse what no QR symbol has before allocating.
  if (*matrixWidth > kMaxDimension) {
    return std::nullopt;
  }
  // Sample at module centres: push in by half a module, but not so far that the last module
  // falls outside the symbol.
  const std::optional<int> nudge = MathUtils::truncateToInt(moduleSize / 2.0f);
  const std::optional<int> spanX =
      MathUtils::truncateToInt(static_cast<float>(*matrixWidth - 1) * moduleSize);
  const std::optional<int> spanY =
      MathUtils::truncateToInt(static_cast<float>(*matrixHeight - 1) * moduleSize);
  if (!nudge || !spanX || !spanY) {
    return std::nullopt;
  }
  top += *nudge;
  left += *nudge;
  // Positive when the last sample would lie past the edge. A 43-pixel symbol from 0 to 42 with
  // modules of 2 counts 21.5, rounded to 22; the nudge is 1 and the span 42, so the last sample is
  // at 43 and left moves back by 1. An overshoot larger than the nudge would start sampling
  // outside the symbol, so it is refused.
  const int nudgedTooFarRight = left + *spanX - right;
  if (nudgedTooFarRight > 0) {
    if (nudgedTooFarRight > *nudge) {
      return std::nullopt;
    }
    left -= nudgedTooFarRight;
  }
  const int nudgedTooFarDown = top + *spanY - bottom;
  if (nudgedTooFarDown > 0) {
    if (nudgedTooFarDown > *nudge) {
      return std::nullopt;
    }
    top -= nudgedTooFarDown;
  }

  Common::TBitMatrix bits(*matrixWidth, *matrixHeight);
  for (int y = 0; y < *matrixHeight; ++y) {
    // Each offset is multiplied out afresh, so truncation does not add up. With a module of 25 / 7
    // pixels the offsets are 0, 3, 7, 10.
    const int iOffset = top + static_cast<int>(static_cast<float>(y) * moduleSize);
    for (int x = 0; x < *matrixWidth; ++x) {
      if (image.getBit(left + static_cast<int>(static_cast<float>(x) * moduleSize), iOffset)) {
        bits.setBit(x, y, true);
      }
    }
  }
  return bits;
}

// Walks diagonally from the corner until the fifth colour change, which lies 7 modules on. With
// modules of 10 pixels the changes come at 10, 20, 50, 60 and 70, giving 70 / 7 = 10. The result
// may be fractional.
bool TQRCodeReader::pureModuleSize(const std::array<int, 2>& leftTopBlack,
                                   const Common::TBitMatrix& image, float& moduleSize) {
  const int height = image.height();
  const int width = image.width();
  int x = leftTopBlack[0];
  int y = leftTopBlack[1];
  bool inBlack = true;
  int transitions = 0;
  // Down the diagonal of the top-left finder pattern: dark, light, dark core, light, dark.
  while (x < width && y < height) {
    if (inBlack != image.getBit(x, y)) {
      if (++transitions == 5) {
        break;
      }
      inBlack = !inBlack;
    }
    ++x;
    ++y;
  }
  // The break leaves x and y inside the picture, so equality means the edge came before the fifth
  // change; moduleSize is then left untouched.
  if (x == width || y == height) {
    return false;
  }
  moduleSize = static_cast<float>(x - leftTopBlack[0]) / 7.0f;
  return true;
}

}  // namespace tavoli::QrCode
