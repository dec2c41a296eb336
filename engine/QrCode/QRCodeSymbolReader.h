// Reads every QR symbol in a picture.
//
// Takes a binary bitmap, the hints, the areas already read and a limit; returns one
// TFoundSymbol per decoded symbol (text, points, metadata and the outline), in the order they
// were confirmed. Costs one scan of the black matrix's sampled rows for finder patterns, a
// pass over the candidates to group them (bounded by kMaxCandidates), a 30-sample format test
// per side tried of each group and a grid sample and decode per group that passes it (both
// bounded), with at most 32 second samplings (greys, every alignment pattern) per picture. A
// picture of 720 pixels or more on its shorter side is also read in one or two reduced copies
// (shorter side about 480 and 960 pixels; the picture is read once for both, and only in the
// first pass of a scan over the same greys). TRY_HARDER adds the inverted matrix. The results
// own their data; the reader owns its decoder's buffers.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/Common/DetectorResult.h"
#include "engine/LuminanceSource.h"
#include "engine/QrCode/Internal/Decoder.h"
#include "engine/QrCode/Internal/Detector.h"
#include "engine/QrCode/Internal/FinderPatternInfo.h"
#include "engine/QrCode/Internal/GreyGrid.h"
#include "engine/Scan/SymbolReader.h"

namespace tavoli::QrCode {

// The multi-symbol face of the QR reader: finds all finder-pattern candidates instead of the
// best three, groups them into plausible symbols best-first and decodes each group whose format
// information reads. A pattern used by one decoded symbol is not used again. One reader serves
// one thread at a time.
class TQRCodeSymbolReader final : public Scan::ISymbolReader {
 public:
  // Candidates kept from one picture: enough for a page of a hundred symbols with noise.
  static constexpr std::size_t kMaxCandidates = 512;

  TQRCodeSymbolReader() = default;

  // TRY_HARDER scans every other row; otherwise the row step follows the picture height (see
  // rowStep). PURE_BARCODE reads one upright symbol filling the picture, as TQRCodeReader does.
  [[nodiscard]] std::vector<Scan::TFoundSymbol> readAll(TBinaryBitmap& image,
                                                        const TDecodeHints* hints,
                                                        const Scan::TReadAreas& done,
                                                        std::size_t limit) override;

  // The rows between two sampled rows of the finder scan for a picture of this size.
  [[nodiscard]] static int rowStep(int width, int height, bool tryHarder) noexcept;

 private:
  // Appends what `reduced`, the picture made `factor` times smaller, shows outside `done` (in
  // the picture's coordinates) to `found`, mapped back to the picture.
  void readReduced(const TLuminanceSourcePtr& reduced, int factor, const TDecodeHints* hints,
                   const Scan::TReadAreas& done, std::size_t limit,
                   std::vector<Scan::TFoundSymbol>& found);

  // The symbol `detected` sampled again through all its alignment patterns and decoded;
  // nullptr below version 7 or when that grid does not decode either.
  [[nodiscard]] std::unique_ptr<TDecoderResult> decodeAlignmentGrid(
      const Common::TBitMatrix& image, const Internal::TFinderPatternInfo& info,
      const Common::TDetectorResult& detected, float moduleSize, const TDecodeHints* hints);

  // The grid through the finder centres' parallelogram, with the points the detector gives.
  [[nodiscard]] static std::unique_ptr<Common::TDetectorResult> sampleParallelogram(
      const Common::TBitMatrix& image, const Internal::TFinderPatternInfo& info, int side);

  // The same sampled from the greys, each module against its neighbours' levels, with the
  // alignment pattern found and without it (then from the matrix too).
  [[nodiscard]] std::unique_ptr<TDecoderResult> decodeGreyGrid(
      const Common::TBitMatrix& image, const Internal::TGreyPlane& grey,
      const Internal::TFinderPatternInfo& info, const Common::TDetectorResult& detected,
      const TDecodeHints* hints);

  // Grid decodes and second tries spent on one picture's matrix, each bounded.
  struct TDecodeBudget {
    std::size_t decodes = 0;
    std::size_t retries = 0;
  };

  // The grid sampled for one group of finder patterns and what it decoded to (nullptr when
  // nothing did).
  struct TGroupRead {
    std::unique_ptr<Common::TDetectorResult> detected;
    std::unique_ptr<TDecoderResult> decoded;
  };

  // Tries the group's likely sides, best-read format information first, and spends `budget`;
  // stops early once budget.decodes passes its bound.
  [[nodiscard]] TGroupRead readGroup(const Common::TBitMatrix& image,
                                     const Internal::TGreyPlane& grey,
                                     Internal::TDetector& detector,
                                     const Internal::TFinderPatternInfo& info, float moduleSize,
                                     const TDecodeHints* hints, TDecodeBudget& budget);

  // Appends what `matrix` holds outside `done` to `found`, up to `limit` in all (0: no limit).
  // `grey` is the picture the matrix was made from (empty: not tried).
  void readMatrix(const Common::TBitMatrix& matrix, const Internal::TGreyPlane& grey,
                  const TDecodeHints* hints, const Scan::TReadAreas& done, std::size_t limit,
                  int rowStep, std::vector<Scan::TFoundSymbol>& found);
  [[nodiscard]] std::vector<Scan::TFoundSymbol> readPure(const Common::TBitMatrix& matrix,
                                                         const TDecodeHints* hints,
                                                         const Scan::TReadAreas& done);

  Internal::TQRDecoder FDecoder;
  // The picture whose reduced copies were read last (not kept alive by the reader).
  std::weak_ptr<const TLuminanceSource> FReducedSource;
};

}  // namespace tavoli::QrCode
