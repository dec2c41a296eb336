/*
 * Refuses a null source at construction, so the accessors can dereference the stored pointer
 * without a check of their own.
 */
#include "engine/Binarizer.h"

#include <utility>

#include "engine/Exceptions.h"

namespace tavoli {

namespace {

TLuminanceSourcePtr nonNull(TLuminanceSourcePtr source) {
  if (!source) {
    throw EArgumentException("Source must be non-null.");
  }
  return source;
}

}  // namespace

TBinarizer::TBinarizer(TLuminanceSourcePtr source) : FSource(nonNull(std::move(source))) {}

TBinarizer::~TBinarizer() = default;

}  // namespace tavoli
