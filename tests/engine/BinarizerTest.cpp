/*
 * Constructing a binarizer without a luminance source must throw EArgumentException with a fixed
 * message, checked here through THybridBinarizer's constructor.
 */
#include "engine/Binarizer.h"

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/HybridBinarizer.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli {
namespace {

TEST(TBinarizer, RefusesANullSource) {
  test::expectThrowWithText<EArgumentException>([&] { THybridBinarizer binarizer(nullptr); },
                                                "Source must be non-null.");
}

}  // namespace
}  // namespace tavoli
