/*
 * Checks what a luminance source gets from its base class when it supplies nothing but its pixels.
 * TRowSource holds a byte vector row by row and hands out the whole matrix or one row; the base
 * class turns the pixels into text and refuses the optional operations by throwing. The first test
 * pins the grey boundaries of the text, the second that support flags and thrown messages agree.
 */
#include "engine/LuminanceSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Exceptions.h"
#include "tests/support/ExpectThrow.h"

namespace tavoli {
namespace {

// The least a source has to provide; everything else comes from the base class.
class TRowSource final : public TLuminanceSource {
 public:
  TRowSource(std::vector<std::uint8_t> values, int width, int height)
      : TLuminanceSource(width, height), FValues(std::move(values)) {}

  std::span<const std::uint8_t> Matrix() const override { return FValues; }

  std::span<const std::uint8_t> getRow(int y, std::vector<std::uint8_t>& row) const override {
    const auto width = static_cast<std::size_t>(Width());
    // The buffer only grows, so one that was used for longer rows keeps its length; the returned
    // span, not row.size(), tells how many pixels belong to this row.
    row.resize(std::max(row.size(), width));
    // Rows lie end to end without padding: in a source 4 pixels wide, row 1 starts at value 4. The
    // caller must keep y between 0 and the height less one.
    std::copy_n(FValues.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * width),
                width, row.begin());
    return {row.data(), width};
  }

 private:
  std::vector<std::uint8_t> FValues;
};

TEST(TLuminanceSource, ToStringUsesFourShadesPerPixel) {
  EXPECT_EQ(TRowSource({10, 200}, 2, 1).ToString(), "# \n");
  // Each shade's boundaries: below 64, below 128, below 192, the rest.
  EXPECT_EQ(TRowSource({0, 63, 64, 127, 128, 191, 192, 255}, 4, 2).ToString(), "##++\n..  \n");
}

TEST(TLuminanceSource, OptionalOperationsAreRefusedByDefault) {
  const auto source = std::make_shared<TRowSource>(std::vector<std::uint8_t>(4), 2, 2);
  EXPECT_FALSE(source->CropSupported());
  EXPECT_FALSE(source->RotateSupported());
  EXPECT_FALSE(source->InversionSupported());

  struct Case {
    std::string_view message;
    std::function<void()> call;
  };

  const Case cases[] = {
      {"This luminance source does not support cropping.",
       [&] {
         (void)source->crop(0, 0, 1, 1);
       }},
      {"This luminance source does not support inversion.",
       [&] {
         (void)source->invert();
       }},
      {"This luminance source does not support rotation.",
       [&] {
         (void)source->rotateCounterClockwise();
       }},
      {"This luminance source does not support rotation by 45 degrees.",
       [&] {
         (void)source->rotateCounterClockwise45();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    test::expectThrowWithText<ENotImplementedException>([&] { c.call(); }, c.message);
  }
}

}  // namespace
}  // namespace tavoli
