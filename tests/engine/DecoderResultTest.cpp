/*
 * Checks which inputs a decoder result accepts and when it counts as part of a structured append,
 * by constructing results directly.
 */
#include "engine/DecoderResult.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli {
namespace {

TEST(TDecoderResult, RefusesResultWithoutRawBytesOrText) {
  test::expectThrowWithText<EArgumentException>([&] { (void)TDecoderResult({}, "", nullptr, ""); },
                                                "Text or rawbytes cannot be nil or empty");
  // Either one alone is enough: a single raw byte with empty text, or text without bytes.
  EXPECT_NO_THROW((void)TDecoderResult({0x41}, "", nullptr, ""));
  EXPECT_NO_THROW((void)TDecoderResult({}, "A", nullptr, "", 0, 0));
}

TEST(TDecoderResult, StructuredAppendNeedsBothNumbers) {
  struct Case {
    int sequence;
    int parity;
    bool structuredAppend;
  };

  // A -1 on either side makes the answer false, while 0 is a real number, so {0, 0} counts.
  const Case cases[] = {
      {-1, -1, false}, {0, 0, true}, {3, -1, false}, {-1, 7, false}, {17, 200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sequence << "/" << c.parity);
    const TDecoderResult result({0x41}, "A", nullptr, "M", c.sequence, c.parity);
    EXPECT_EQ(result.StructuredAppend(), c.structuredAppend);
  }
  // With both numbers left out, the defaults must also read as absent.
  EXPECT_FALSE(TDecoderResult({0x41}, "A", nullptr, "M").StructuredAppend());
}

}  // namespace
}  // namespace tavoli
