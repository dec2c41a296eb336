// The interface that decides, for a luminance source, which pixels are black.
#pragma once

#include <memory>

#include "engine/Common/BitArray.h"
#include "engine/Common/BitMatrix.h"
#include "engine/LuminanceSource.h"

namespace tavoli {

// A binarizer over one luminance source, which it shares. Working buffers are members, so
// separate binarizers may run on separate threads; one binarizer serves one thread at a time.
class TBinarizer {
 public:
  // Throws EArgumentException "Source must be non-null." for a null source.
  explicit TBinarizer(TLuminanceSourcePtr source);
  virtual ~TBinarizer();
  TBinarizer(const TBinarizer&) = delete;
  TBinarizer& operator=(const TBinarizer&) = delete;

  [[nodiscard]] const TLuminanceSource& LuminanceSource() const noexcept { return *FSource; }

  [[nodiscard]] const TLuminanceSourcePtr& sourcePtr() const noexcept { return FSource; }

  [[nodiscard]] int Width() const noexcept { return FSource->Width(); }

  [[nodiscard]] int Height() const noexcept { return FSource->Height(); }

  // Fills `row` with the black bits of row y, reusing it when row.Size() >= Width() (cleared
  // first) and replacing it by a new TBitArray(Width()) otherwise. Returns false when the row
  // has no usable threshold or the picture is empty; `row` then holds no set bits in its first
  // Width() bits. REQUIRES: 0 <= y < Height() for a non-empty picture.
  [[nodiscard]] virtual bool GetBlackRow(int y, Common::TBitArray& row) = 0;

  // A newly built black matrix, or nullptr when this binarizer cannot make one for the picture.
  // The binary bitmap caches it.
  [[nodiscard]] virtual std::unique_ptr<Common::TBitMatrix> BlackMatrix() = 0;

  // A new binarizer of the same kind over `source`.
  [[nodiscard]] virtual std::unique_ptr<TBinarizer> createBinarizer(
      TLuminanceSourcePtr source) const = 0;

 private:
  TLuminanceSourcePtr FSource;
};

}  // namespace tavoli
