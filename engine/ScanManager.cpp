#include "engine/ScanManager.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/BinaryBitmap.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli {
namespace {

bool readsBlackMatrix(TBarcodeFormat format) {
  return format == TBarcodeFormat::QR_CODE || format == TBarcodeFormat::DATA_MATRIX;
}

}  // namespace

TScanManager::TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints,
                           TReaderFactory factory)
    : FHints(std::move(hints)) {
  CreateMultiFormatReader(std::move(factory));
  if (format != TBarcodeFormat::NONE) {
    auto* listFormats =
        FHints->valueAs<std::vector<TBarcodeFormat>>(TDecodeHintType::POSSIBLE_FORMATS);
    if (listFormats == nullptr) {
      FHints->put(TDecodeHintType::POSSIBLE_FORMATS, std::vector<TBarcodeFormat>{});
      listFormats = FHints->valueAs<std::vector<TBarcodeFormat>>(TDecodeHintType::POSSIBLE_FORMATS);
    }
    listFormats->insert(listFormats->begin(), format);
  }
  FMultiFormatReader->setHints(FHints.get());
}

TScanManager::~TScanManager() = default;

void TScanManager::CreateMultiFormatReader(TReaderFactory factory) {
  FMultiFormatReader = std::make_unique<TMultiFormatReader>(std::move(factory));
  if (!FHints) {
    FHints = std::make_unique<TDecodeHints>();
  }
  FEnableInversion = FHints->contains(TDecodeHintType::ENABLE_INVERSION);
}

std::unique_ptr<TReadResult> TScanManager::Scan(const Platform::TBitmap& pBitmapForScan) {
  const int width = pBitmapForScan.Width();
  const int height = pBitmapForScan.Height();
  if (width < 1 || height < 1 || !Platform::pictureSizeAcceptable(width, height, FMaxPixels)) {
    return nullptr;
  }

  // Every object built here is released on every path, exceptions included.
  const std::shared_ptr<const TLuminanceSource> source =
      TRGBLuminanceSource::CreateFromBitmap(pBitmapForScan);
  const auto scanWith = [this](TLuminanceSourcePtr luminances,
                               THybridBinarizer::TNeighbourhood neighbourhood) {
    THybridBinarizer binarizer(std::move(luminances), neighbourhood);
    TBinaryBitmap image(&binarizer);
    if (neighbourhood == THybridBinarizer::TNeighbourhood::AllBlocks) {
      return FMultiFormatReader->decode(image, true);
    }
    // Only the black matrix differs from the first pass: the linear readers, which read
    // rows binarized on their own, would see what they saw before.
    return FMultiFormatReader->decodeOnly(image, readsBlackMatrix);
  };
  using enum THybridBinarizer::TNeighbourhood;
  std::unique_ptr<TReadResult> result = scanWith(source, AllBlocks);
  if (!result && FEnableInversion) {
    result = scanWith(source->invert(), AllBlocks);
  }
  // A faint print loses its modules next to the paper's plain white, which pulls the usual
  // thresholds down: one more pass of the matrix symbologies, with thresholds taken from the
  // edges alone.
  if (!result && hasMatrixReader() && THybridBinarizer::hasBlackMatrix(width, height)) {
    result = scanWith(source, EdgeBlocks);
    if (!result && FEnableInversion) {
      result = scanWith(source->invert(), EdgeBlocks);
    }
  }
  return result;
}

bool TScanManager::hasMatrixReader() const {
  const std::optional<std::vector<TBarcodeFormat>> formats = FMultiFormatReader->readerFormats();
  return formats && std::any_of(formats->begin(), formats->end(), readsBlackMatrix);
}

void TScanManager::setOnResultPoint(TResultPointCallback callback) {
  FResultPointEvent = std::move(callback);
  if (FResultPointEvent) {
    FHints->put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
                std::make_shared<TResultPointEventObject>(FResultPointEvent));
  } else {
    FHints->remove(TDecodeHintType::NEED_RESULT_POINT_CALLBACK);
  }
}

}  // namespace tavoli
