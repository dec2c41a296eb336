// The Data Matrix member of the format readers.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/Decoder.h"
#include "engine/Datamatrix/Internal/SymbolCandidates.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"
#include "engine/LuminanceSource.h"
#include "engine/Reader.h"
#include "engine/ResultPoint.h"

namespace tavoli::Datamatrix {

namespace Internal {
class TDataMatrixDetector;
}  // namespace Internal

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
                                                    const TDecodeHints* hints) override;

  void reset() override {}

  // The grid of a picture holding one upright symbol on a light background, measured in whole
  // pixels from its outermost dark pixels and the first dark run of its top row; nullopt when
  // that geometry gives no grid of 1 … 144 modules a side.
  [[nodiscard]] static std::optional<Common::TBitMatrix> samplePureGrid(
      const Common::TBitMatrix& image);

  // The steps of decode() one start at a time, public so that the reader of every symbol in a
  // picture (TDataMatrixSymbolReader) tries more starts with exactly the same reading.
  struct TLocatedSymbol {
    std::unique_ptr<TDecoderResult> decoded;
    // The points decode() reports: top-left, bottom-left, bottom-right, top-right, either the
    // detector's corner module centres or the fitted outline's corners.
    std::vector<IResultPointPtr> points;
    // The symbol's outer corners in its own frame, whichever way it was read.
    Internal::TOutlineCorners corners;
    // Its size in modules.
    int columns = 0;
    int rows = 0;
  };

  // The symbol the detector finds growing its box from the picture's centre; nullopt when none
  // decodes.
  [[nodiscard]] std::optional<TLocatedSymbol> readFromCentre(const Common::TBitMatrix& blackMatrix,
                                                             const TLuminanceSource& luminances);

  // The symbol in one candidate patch: the detector grown from the patch's centre, then the
  // patch's dark blob; nullopt when none decodes. Costs one detection and a few outline fits.
  // With `boundedBox` (the search for every symbol) the detector's box grows no further than the
  // patch's size again on each side, or the largest symbol its module size allows, so that a
  // start in a busy scene costs what its patch allows; decode() lets it grow to the picture's
  // edges, as it always has.
  [[nodiscard]] std::optional<TLocatedSymbol> readAt(const Internal::TSymbolCandidate& candidate,
                                                     const Common::TBitMatrix& blackMatrix,
                                                     const TLuminanceSource& luminances,
                                                     bool boundedBox = false);

  // The first grid read from the outline fitted to the rough corners (in order around the
  // symbol) that decodes, its modules taken from the black matrix or else from the greyscale
  // picture; its points are its outer corners.
  [[nodiscard]] std::optional<TLocatedSymbol> decodeOutlined(
      const std::array<Internal::TOutlinePoint, 4>& rough, const Common::TBitMatrix& blackMatrix,
      const TLuminanceSource& luminances,
      Internal::TEdgeSearch search = Internal::TEdgeSearch::FromOutside);

  // The result decode() gives for a decoded symbol and its points: text, bytes, format and the
  // byte-segment and error-correction metadata.
  [[nodiscard]] static std::unique_ptr<TReadResult> makeResult(const TDecoderResult& decoded,
                                                               std::vector<IResultPointPtr> points);

 private:
  // The detector's attempt from its start: its own grid, else the grids of the outline fitted
  // to its rough corners.
  [[nodiscard]] std::optional<TLocatedSymbol> attempt(const Internal::TDataMatrixDetector& detector,
                                                      const Common::TBitMatrix& blackMatrix,
                                                      const TLuminanceSource& luminances);

  [[nodiscard]] static bool pureModuleWidth(int firstDarkX, int firstDarkY,
                                            const Common::TBitMatrix& image, int& moduleSize);

  Internal::TDataMatrixDecoder FDecoder;
};

}  // namespace tavoli::Datamatrix
