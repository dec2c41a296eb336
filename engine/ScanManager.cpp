#include "engine/ScanManager.h"

#include <utility>
#include <vector>

#include "engine/BinaryBitmap.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli {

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
  std::unique_ptr<TReadResult> result;
  {
    THybridBinarizer binarizer(source);
    TBinaryBitmap image(&binarizer);
    result = FMultiFormatReader->decode(image, true);
  }
  if (!result && FEnableInversion) {
    THybridBinarizer binarizer(source->invert());
    TBinaryBitmap image(&binarizer);
    result = FMultiFormatReader->decode(image, true);
  }
  return result;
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
