// A scriptable format reader for tests of the dispatch around the real readers.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/MultiFormatReader.h"
#include "engine/Reader.h"

namespace tavoli::test {

// The order a scan asks the catalogue readers in when no format is asked for: the cheap linear
// scans first. Written out here, not taken from the engine, so that the tests notice a change.
inline const std::vector<TBarcodeFormat> kDefaultReaderOrder{
    TBarcodeFormat::CODE_128,   TBarcodeFormat::UPC_A,   TBarcodeFormat::UPC_E,
    TBarcodeFormat::EAN_13,     TBarcodeFormat::EAN_8,   TBarcodeFormat::CODE_93,
    TBarcodeFormat::ITF,        TBarcodeFormat::CODE_39, TBarcodeFormat::QR_CODE,
    TBarcodeFormat::DATA_MATRIX};

// Records "reset FORMAT" and "decode FORMAT" in call order.
struct ReaderLog {
  std::vector<std::string> calls;
};

class FakeReader final : public IReader {
 public:
  using Decide = std::function<std::unique_ptr<TReadResult>(TBarcodeFormat, TBinaryBitmap&,
                                                            const TDecodeHints*)>;

  FakeReader(TBarcodeFormat format, std::shared_ptr<ReaderLog> log, Decide decide)
      : FFormat(format), FLog(std::move(log)), FDecide(std::move(decide)) {}

  std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) override {
    return decode(image, nullptr);
  }

  std::unique_ptr<TReadResult> decode(TBinaryBitmap& image, const TDecodeHints* hints) override {
    FLog->calls.push_back("decode " + std::string(barcodeFormatName(FFormat)));
    return FDecide ? FDecide(FFormat, image, hints) : nullptr;
  }

  void reset() override {
    FLog->calls.push_back("reset " + std::string(barcodeFormatName(FFormat)));
  }

 private:
  TBarcodeFormat FFormat;
  std::shared_ptr<ReaderLog> FLog;
  Decide FDecide;
};

// A factory giving a FakeReader for every format of kDefaultReaderOrder (the formats the dispatch
// was first written for; later ones are left out, as a factory without their reader would), all
// sharing `log` and `decide`.
inline TReaderFactory fakeFactory(std::shared_ptr<ReaderLog> log, FakeReader::Decide decide = {}) {
  return [log = std::move(log), decide = std::move(decide)](
             TBarcodeFormat format, const TDecodeHints*) -> std::unique_ptr<IReader> {
    if (std::find(kDefaultReaderOrder.begin(), kDefaultReaderOrder.end(), format) ==
        kDefaultReaderOrder.end()) {
      return nullptr;
    }
    return std::make_unique<FakeReader>(format, log, decide);
  };
}

// A result naming the format, for readers that "find" something.
inline std::unique_ptr<TReadResult> resultFor(TBarcodeFormat format) {
  return std::make_unique<TReadResult>(std::string(barcodeFormatName(format)),
                                       std::vector<std::uint8_t>{}, std::vector<IResultPointPtr>{},
                                       format);
}

}  // namespace tavoli::test
