#include "engine/Binarizer.h"

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "engine/HybridBinarizer.h"

namespace tavoli {
namespace {

TEST(TBinarizer, RefusesANullSource) {
  try {
    THybridBinarizer binarizer(nullptr);
    ADD_FAILURE() << "no exception";
  } catch (const EArgumentException& e) {
    EXPECT_STREQ(e.what(), "Source must be non-null.");
  }
}

}  // namespace
}  // namespace tavoli
