// The engine's front door: a picture in, a decoded result (or nothing) out.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHints.h"
#include "engine/LuminanceSource.h"
#include "engine/MultiFormatReader.h"
#include "engine/Platform/Bitmap.h"
#include "engine/ReadResult.h"
#include "engine/ResultPoint.h"

namespace tavoli {

// Turns a picture into greyscale and black-and-white views and asks the multi-format reader for
// a result, retrying on the inverted picture when ENABLE_INVERSION is set. Owns its hint
// dictionary and its readers; every working buffer belongs to this object or to the objects one
// Scan builds, so separate managers may scan on separate threads at the same time. One manager
// serves one thread at a time.
class TScanManager final {
 public:
  // `format` (NONE for none) is put at the front of the POSSIBLE_FORMATS list; `hints` may be
  // null. `factory` makes the format readers (tests substitute their own). Throws
  // EInvalidCastException when POSSIBLE_FORMATS holds something other than a format list, and
  // std::bad_alloc.
  TScanManager(TBarcodeFormat format, std::unique_ptr<TDecodeHints> hints,
               TReaderFactory factory = createCatalogueReader);
  ~TScanManager();
  TScanManager(const TScanManager&) = delete;
  TScanManager& operator=(const TScanManager&) = delete;

  // The decoded result, or nullptr when nothing was read. Reads the picture as it is, then (with
  // ENABLE_INVERSION) inverted; when both fail, once more binarized for faint prints (local
  // thresholds from the edges alone, rows included), again inverted when enabled.
  // With TRY_HARDER, the linear readers last read the picture turned by 45, 22.5 and 67.5
  // degrees (their own quarter turn then covers the slopes the other way): the result's points
  // are mapped back and ORIENTATION counts the turn, rounded to whole degrees.
  // A picture with a zero side, a side
  // above Platform::kMaxPictureSide or more than maxPixels() pixels reads as nothing, and so
  // does a malformed symbol. With the catalogue readers, exactly these exceptions escape:
  // std::bad_alloc; EInvalidCastException when ALLOWED_LENGTHS or ALLOWED_EAN_EXTENSIONS hold
  // something other than integers; and whatever the point callback throws. Readers from another
  // factory add their own.
  [[nodiscard]] std::unique_ptr<TReadResult> Scan(const Platform::TBitmap& pBitmapForScan);

  // Installs (or, with an empty callback, removes) the callback that sees candidate points.
  void setOnResultPoint(TResultPointCallback callback);

  [[nodiscard]] std::int64_t maxPixels() const noexcept { return FMaxPixels; }

  void setMaxPixels(std::int64_t maxPixels) noexcept { FMaxPixels = maxPixels; }

  [[nodiscard]] const TDecodeHints& hints() const noexcept { return *FHints; }

  [[nodiscard]] const TMultiFormatReader& multiFormatReader() const noexcept {
    return *FMultiFormatReader;
  }

 private:
  void CreateMultiFormatReader(TReaderFactory factory);
  // Whether a linear symbology is among the formats asked for.
  [[nodiscard]] bool hasLinearReader() const;
  // The linear readers on the picture turned counter-clockwise by `degrees`, points mapped
  // back; nullptr when nothing is read or the turned picture would exceed the size limits.
  [[nodiscard]] std::unique_ptr<TReadResult> scanTurned(const TLuminanceSource& source,
                                                        double degrees);

  bool FEnableInversion = false;
  std::unique_ptr<TDecodeHints> FHints;
  TResultPointCallback FResultPointEvent;
  std::unique_ptr<TMultiFormatReader> FMultiFormatReader;
  std::int64_t FMaxPixels = Platform::kDefaultMaxPixels;
};

}  // namespace tavoli
