// The Data Matrix member of the format readers.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/Decoder.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"
#include "engine/LuminanceSource.h"
#include "engine/Reader.h"
#include "engine/ResultPoint.h"

namespace tavoli::Datamatrix {

// Reads one ECC 200 symbol from the black matrix: detector, decoder, result with points and
// metadata. Owns its decoder (and the decoder's working buffer), so one reader serves one
// thread at a time; separate readers share nothing.
class TDataMatrixReader final : public IReader {
 public:
  TDataMatrixReader() = default;

  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) override;

  // PURE_BARCODE in `hints` (may be nullptr) reads a picture holding nothing but one upright
  // symbol straight off the matrix, and the result then has no points; no other hint matters.
  // nullptr when nothing is read.
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image,
                                                    TDecodeHints* hints) override;

  void reset() override {}

  // The grid of a picture holding one upright symbol on a light background, measured in whole
  // pixels from its outermost dark pixels and the first dark run of its top row; nullopt when
  // that geometry gives no grid of 1 … 144 modules a side.
  [[nodiscard]] static std::optional<Common::TBitMatrix> samplePureGrid(
      const Common::TBitMatrix& image);

 private:
  // The symbol the detector finds in the middle of the picture, or else in one of the patches
  // of the picture that look like a module grid; `points` receives the corners of the one read.
  [[nodiscard]] std::unique_ptr<TDecoderResult> detectAndDecode(
      const Common::TBitMatrix& blackMatrix, const TLuminanceSource& luminances,
      std::vector<IResultPointPtr>& points);

  // The first grid read from the outline fitted to the rough corners (in order around the
  // symbol) that decodes, its modules taken from the black matrix or else from the greyscale
  // picture; `points` receives its corners.
  [[nodiscard]] std::unique_ptr<TDecoderResult> decodeOutlined(
      const std::array<Internal::TOutlinePoint, 4>& rough, const Common::TBitMatrix& blackMatrix,
      const TLuminanceSource& luminances, std::vector<IResultPointPtr>& points);

  [[nodiscard]] static bool pureModuleWidth(int firstDarkX, int firstDarkY,
                                            const Common::TBitMatrix& image, int& moduleSize);

  Internal::TDataMatrixDecoder FDecoder;
};

}  // namespace tavoli::Datamatrix
