/*
 * Builds a decoded result and merges later findings into it. Constructors take strings and vectors
 * by value and move them into the members. The metadata dictionary is created on the first put, so
 * until then its pointer stays null unless a caller sets one.
 */
#include "engine/ReadResult.h"

#include <utility>

#include "engine/Exceptions.h"

namespace tavoli {

TReadResult::TReadResult(std::string text, std::vector<std::uint8_t> rawBytes,
                         std::vector<IResultPointPtr> resultPoints, TBarcodeFormat format)
    : TReadResult(std::move(text), std::move(rawBytes), std::move(resultPoints), format,
                  std::chrono::system_clock::now()) {}

TReadResult::TReadResult(std::string text, std::vector<std::uint8_t> rawBytes,
                         std::vector<IResultPointPtr> resultPoints, TBarcodeFormat format,
                         TimeStamp timeStamp)
    : FText(std::move(text)),
      FTimeStamp(timeStamp),
      FRawBytes(std::move(rawBytes)),
      FResultPoints(std::move(resultPoints)),
      FFormat(format) {
  // Tests the members, as the parameters have already been moved from. One of the two is enough:
  // empty text with 5 raw bytes passes and prints as "[5 bytes]".
  if (FText.empty() && FRawBytes.empty()) {
    throw EArgumentException("Text and bytes are null.");
  }
}

void TReadResult::putMetadata(TResultMetadataType type, std::shared_ptr<const IMetaData> value) {
  if (!FResultMetadata) {
    FResultMetadata = std::make_unique<TResultMetaData>();
  }
  (*FResultMetadata)[type] = std::move(value);
}

void TReadResult::putAllMetaData(const TResultMetaData* metaData) {
  if (metaData == nullptr) {
    return;
  }
  // Even an empty dictionary passed in creates one here, after which ResultMetaData() no longer
  // returns nullptr.
  if (!FResultMetadata) {
    FResultMetadata = std::make_unique<TResultMetaData>();
  }
  // Copies the shared pointers, not the values behind them.
  for (const auto& [type, value] : *metaData) {
    (*FResultMetadata)[type] = value;
  }
}

void TReadResult::addResultPoints(const std::vector<IResultPointPtr>& newPoints) {
  if (FResultPoints.empty()) {
    FResultPoints = newPoints;
  } else if (!newPoints.empty()) {
    FResultPoints.insert(FResultPoints.end(), newPoints.begin(), newPoints.end());
  }
}

std::string TReadResult::ToString() const {
  if (!FText.empty()) {
    return FText;
  }
  std::string text = "[";
  text += std::to_string(FRawBytes.size());
  text += " bytes]";
  return text;
}

}  // namespace tavoli
