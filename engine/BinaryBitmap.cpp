#include "engine/BinaryBitmap.h"

#include <utility>

#include "engine/Exceptions.h"

namespace tavoli {

namespace {

TBinarizer* nonNull(TBinarizer* binarizer) {
  if (binarizer == nullptr) {
    throw EArgumentException("Binarizer must be non-null.");
  }
  return binarizer;
}

}  // namespace

TBinaryBitmap::TBinaryBitmap(TBinarizer* binarizer) : FBinarizer(nonNull(binarizer)) {}

TBinaryBitmap::TBinaryBitmap(std::unique_ptr<TBinarizer> binarizer)
    : FOwnedBinarizer(std::move(binarizer)), FBinarizer(nonNull(FOwnedBinarizer.get())) {}

TBinaryBitmap::~TBinaryBitmap() = default;

const Common::TBitMatrix* TBinaryBitmap::BlackMatrix() {
  if (!FMatrix) {
    FMatrix = FBinarizer->BlackMatrix();
  }
  return FMatrix.get();
}

bool TBinaryBitmap::getBlackRow(int y, Common::TBitArray& row) {
  return FBinarizer->GetBlackRow(y, row);
}

bool TBinaryBitmap::RotateSupported() const {
  return FBinarizer->LuminanceSource().RotateSupported();
}

std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
  return std::make_unique<TBinaryBitmap>(
      FBinarizer->createBinarizer(FBinarizer->LuminanceSource().rotateCounterClockwise()));
}

}  // namespace tavoli
