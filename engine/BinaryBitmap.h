// The black-and-white picture every reader receives.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Binarizer.h"
#include "engine/Common/BitArray.h"
#include "engine/Common/BitMatrix.h"

namespace tavoli {

// Black rows on demand and the black matrix, built once and cached for every reader of one
// scan. Owns the cached matrix; owns its binarizer only when given one by unique_ptr (as
// rotateCounterClockwise does), otherwise the binarizer must outlive the bitmap. One bitmap
// serves one thread at a time.
class TBinaryBitmap final {
 public:
  // Does not take ownership. Throws EArgumentException "Binarizer must be non-null.".
  explicit TBinaryBitmap(TBinarizer* binarizer);

  // Takes ownership. Throws EArgumentException "Binarizer must be non-null.".
  explicit TBinaryBitmap(std::unique_ptr<TBinarizer> binarizer);

  TBinaryBitmap(const TBinaryBitmap&) = delete;
  TBinaryBitmap& operator=(const TBinaryBitmap&) = delete;
  ~TBinaryBitmap();

  [[nodiscard]] int Width() const noexcept { return FBinarizer->Width(); }

  [[nodiscard]] int Height() const noexcept { return FBinarizer->Height(); }

  // The greyscale picture the binarizer reads.
  [[nodiscard]] const TLuminanceSource& LuminanceSource() const noexcept {
    return FBinarizer->LuminanceSource();
  }

  // The black matrix, built by the binarizer on the first call and kept; nullptr while the
  // binarizer answers nullptr (each call asks again). Valid while this bitmap lives.
  [[nodiscard]] const Common::TBitMatrix* BlackMatrix();

  // The binarizer's GetBlackRow. Each linear reader asks for the same rows in turn, so rows
  // asked for with a buffer of the picture's width are binarized once and kept while this
  // bitmap lives (a row is Width() / 8 bytes; the readers ask for one in five).
  [[nodiscard]] bool getBlackRow(int y, Common::TBitArray& row);

  // Row y as an earlier getBlackRow kept it, binarizing nothing: false when no reader asked
  // for it yet (or the binarizer could not give it). For a cheap look at what the linear
  // readers saw.
  [[nodiscard]] bool keptBlackRow(int y, Common::TBitArray& row) const;

  // Whether the luminance source can rotate.
  [[nodiscard]] bool RotateSupported() const;

  // A new bitmap over createBinarizer(source.rotateCounterClockwise()), owning its binarizer.
  // Throws what the source throws when it cannot rotate.
  [[nodiscard]] std::unique_ptr<TBinaryBitmap> rotateCounterClockwise() const;

 private:
  std::unique_ptr<TBinarizer> FOwnedBinarizer;
  TBinarizer* FBinarizer;
  std::unique_ptr<Common::TBitMatrix> FMatrix;
  // Rows already binarized, by row number (both empty until the first row is asked for); a
  // row the binarizer could not give is remembered too.
  enum class TRowState : std::uint8_t { Unknown, Found, Missing };
  std::vector<TRowState> FRowState;
  std::vector<Common::TBitArray> FRowCache;
};

}  // namespace tavoli
