// The QR Code member of the format readers.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/DecoderResult.h"
#include "engine/QrCode/Internal/Decoder.h"
#include "engine/Reader.h"

namespace tavoli::QrCode {

// Reads one QR symbol from the black matrix: detector, decoder, result with points and
// metadata. Owns its decoder (and the decoder's working buffer), so one reader serves one
// thread at a time; separate readers share nothing.
class TQRCodeReader final : public IReader {
 public:
  TQRCodeReader() = default;

  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) override;

  // PURE_BARCODE in `hints` (may be nullptr) reads a picture holding nothing but one upright
  // symbol straight off the matrix, and the result then has no points. The whole dictionary is
  // passed on (TRY_HARDER, the point callback, CHARACTER_SET). nullptr when nothing is read.
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image,
                                                    const TDecodeHints* hints) override;

  void reset() override {}

  // The grid of a picture holding one upright symbol on a light background, measured from its
  // outermost dark pixels; nullopt when the geometry does not describe a symbol of at most
  // 177 modules a side.
  [[nodiscard]] static std::optional<Common::TBitMatrix> samplePureSymbol(
      const Common::TBitMatrix& image);

  // The result of a decoded symbol: text, raw bytes, `points` (put back in printed order for a
  // mirrored symbol), byte segments, EC level and structured-append metadata. Shared with the
  // reader of several symbols so that both report a symbol alike.
  [[nodiscard]] static std::unique_ptr<TReadResult> makeResult(const TDecoderResult& decoderResult,
                                                               std::vector<IResultPointPtr> points);

 private:
  [[nodiscard]] static bool pureModuleSize(const std::array<int, 2>& leftTopBlack,
                                           const Common::TBitMatrix& image, float& moduleSize);

  Internal::TQRDecoder FDecoder;
};

}  // namespace tavoli::QrCode
