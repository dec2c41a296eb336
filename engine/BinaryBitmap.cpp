/*
 * Stands between the readers and a binarizer and remembers its answers. The matrix is kept once
 * the binarizer delivers one. For rows, FRowState records whether each was tried and with what
 * outcome, and FRowCache holds the bits of those found. getBlackRow fills both, while keptBlackRow
 * only looks into them.
 */
#include "engine/BinaryBitmap.h"

#include <cstddef>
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

// Relies on FOwnedBinarizer being declared before FBinarizer: members are initialized in
// declaration order, so the owner already holds the pointer when get() reads it.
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
  const int height = Height();
  // Rows are kept for a caller whose buffer has exactly the picture's width (every linear
  // reader's); anything else goes straight to the binarizer.
  if (y < 0 || y >= height || row.Size() != Width()) {
    return FBinarizer->GetBlackRow(y, row);
  }
  // Both vectors get one entry per row together, so an index within FRowState is also valid in
  // FRowCache.
  if (FRowState.empty()) {
    FRowState.assign(static_cast<std::size_t>(height), TRowState::Unknown);
    FRowCache.resize(static_cast<std::size_t>(height));
  }
  const auto index = static_cast<std::size_t>(y);
  switch (FRowState[index]) {
    case TRowState::Unknown: {
      const bool found = FBinarizer->GetBlackRow(y, row);
      FRowState[index] = found ? TRowState::Found : TRowState::Missing;
      if (found) {
        FRowCache[index] = row;
      }
      return found;
    }
    case TRowState::Found:
      row = FRowCache[index];
      return true;
    case TRowState::Missing:
      break;
  }
  return false;
}

bool TBinaryBitmap::keptBlackRow(int y, Common::TBitArray& row) const {
  // Before the first cached request FRowState is empty, so the size test turns away every row
  // number.
  if (y < 0 || static_cast<std::size_t>(y) >= FRowState.size() ||
      FRowState[static_cast<std::size_t>(y)] != TRowState::Found) {
    return false;
  }
  row = FRowCache[static_cast<std::size_t>(y)];
  return true;
}

bool TBinaryBitmap::RotateSupported() const {
  return FBinarizer->LuminanceSource().RotateSupported();
}

std::unique_ptr<TBinaryBitmap> TBinaryBitmap::rotateCounterClockwise() const {
  // The turned bitmap starts with empty caches, since its rows are this picture's columns and
  // nothing kept here applies to them.
  return std::make_unique<TBinaryBitmap>(
      FBinarizer->createBinarizer(FBinarizer->LuminanceSource().rotateCounterClockwise()));
}

}  // namespace tavoli
