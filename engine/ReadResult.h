// A decoded symbol: its text, raw codewords, locating points, format and metadata.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultPoint.h"

namespace tavoli {

// Owned by whoever receives it from a reader (std::unique_ptr<TReadResult>). Points and metadata
// values may be shared with other holders.
class TReadResult final {
 public:
  using TimeStamp = std::chrono::system_clock::time_point;

  // Time stamp = now. Throws EArgumentException "Text and bytes are null." when both the text
  // and the raw bytes are empty.
  TReadResult(std::string text, std::vector<std::uint8_t> rawBytes,
              std::vector<IResultPointPtr> resultPoints, TBarcodeFormat format);
  TReadResult(std::string text, std::vector<std::uint8_t> rawBytes,
              std::vector<IResultPointPtr> resultPoints, TBarcodeFormat format,
              TimeStamp timeStamp);

  [[nodiscard]] const std::string& text() const noexcept { return FText; }

  void setText(std::string text) { FText = std::move(text); }

  [[nodiscard]] const std::vector<std::uint8_t>& rawBytes() const noexcept { return FRawBytes; }

  void setRawBytes(std::vector<std::uint8_t> rawBytes) { FRawBytes = std::move(rawBytes); }

  [[nodiscard]] const std::vector<IResultPointPtr>& resultPoints() const noexcept {
    return FResultPoints;
  }

  void setResultPoints(std::vector<IResultPointPtr> points) { FResultPoints = std::move(points); }

  [[nodiscard]] TimeStamp timeStamp() const noexcept { return FTimeStamp; }

  [[nodiscard]] TBarcodeFormat format() const noexcept { return FFormat; }

  // Readers relabel results (an EAN-13 starting with 0 is reported as UPC-A).
  void setFormat(TBarcodeFormat format) noexcept { FFormat = format; }

  // nullptr until the first metadata is put.
  [[nodiscard]] const TResultMetaData* ResultMetaData() const noexcept {
    return FResultMetadata.get();
  }

  void setResultMetaData(std::unique_ptr<TResultMetaData> metaData) {
    FResultMetadata = std::move(metaData);
  }

  // Adds or replaces one key.
  void putMetadata(TResultMetadataType type, std::shared_ptr<const IMetaData> value);
  // Adds or replaces every key of `metaData`; nullptr does nothing.
  void putAllMetaData(const TResultMetaData* metaData);
  // Appends `newPoints` after the existing points.
  void addResultPoints(const std::vector<IResultPointPtr>& newPoints);

  // The text, or "[N bytes]" when the text is empty.
  [[nodiscard]] std::string ToString() const;

 private:
  std::string FText;
  TimeStamp FTimeStamp;
  std::unique_ptr<TResultMetaData> FResultMetadata;
  std::vector<std::uint8_t> FRawBytes;
  std::vector<IResultPointPtr> FResultPoints;
  TBarcodeFormat FFormat;
};

}  // namespace tavoli
