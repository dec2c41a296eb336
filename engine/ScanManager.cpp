#include "engine/ScanManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/BinaryBitmap.h"
#include "engine/HybridBinarizer.h"
#include "engine/PictureTurn.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/ResultPointImplementation.h"
#include "engine/TurnedPicture.h"

namespace tavoli {
namespace {

IResultPointPtr pointInOriginal(const TPictureTurn& turn, const IResultPoint& point) {
  const TPictureTurn::TPoint original = turn.toOriginal(point.x(), point.y());
  return TResultPointHelpers::CreateResultPoint(original.x, original.y);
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
    return FMultiFormatReader->DecodeWithState(image);
  };
  using enum THybridBinarizer::TNeighbourhood;
  std::unique_ptr<TReadResult> result = scanWith(source, AllBlocks);
  if (!result && FEnableInversion) {
    result = scanWith(source->invert(), AllBlocks);
  }
  // A faint print loses its modules next to the paper's plain white, which pulls the usual
  // thresholds down, and a row's histogram is ruled by whatever else the row crosses: one more
  // pass with local thresholds taken from the edges alone, for the rows as well as the matrix.
  if (!result && THybridBinarizer::hasBlackMatrix(width, height)) {
    result = scanWith(source, EdgeBlocks);
    if (!result && FEnableInversion) {
      result = scanWith(source->invert(), EdgeBlocks);
    }
  }
  // Rows of the picture cross a linear symbol printed at a slope too obliquely to read it: turn
  // the picture by 45, 22.5 and 67.5 degrees (each reader's own quarter turn adds the slopes
  // the other way).
  if (FHints->contains(TDecodeHintType::TRY_HARDER) && hasLinearReader()) {
    for (const double degrees : {45.0, 22.5, 67.5}) {
      if (result) {
        break;
      }
      result = scanTurned(*source, degrees);
    }
  }
  return result;
}

bool TScanManager::hasLinearReader() const {
  const std::optional<std::vector<TBarcodeFormat>> formats = FMultiFormatReader->readerFormats();
  return formats && std::any_of(formats->begin(), formats->end(), readsRows);
}

std::unique_ptr<TReadResult> TScanManager::scanTurned(const TLuminanceSource& source,
                                                      double degrees) {
  const TPictureTurn turn(source.Width(), source.Height(), degrees);
  // The canvas is up to twice the picture: it must fit the same limits.
  TLuminanceSourcePtr turnedSource = turnedLuminances(source, turn, FMaxPixels);
  if (!turnedSource) {
    return nullptr;
  }

  // The readers see the turned picture: the points they report are mapped back before they
  // reach the callback, through a copy of the hints (the stored ones stay as they are).
  std::optional<TDecodeHints> mappedHints;
  if (FResultPointEvent) {
    mappedHints = *FHints;
    mappedHints->put(TDecodeHintType::NEED_RESULT_POINT_CALLBACK,
                     std::make_shared<TResultPointEventObject>(
                         [&turn, event = FResultPointEvent](const IResultPointPtr& point) {
                           if (point) {
                             event(pointInOriginal(turn, *point));
                           }
                         }));
  }
  THybridBinarizer binarizer(std::move(turnedSource), THybridBinarizer::TNeighbourhood::EdgeBlocks);
  TBinaryBitmap image(&binarizer);
  std::unique_ptr<TReadResult> result =
      FMultiFormatReader->decodeOnly(image, readsRows, mappedHints ? &*mappedHints : nullptr);
  if (!result) {
    return nullptr;
  }
  mapTurnedResult(turn, degrees, *result);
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
