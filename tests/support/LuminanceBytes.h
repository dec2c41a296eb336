// The luminances a source gives, as a plain vector that test expectations compare and print.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/LuminanceSource.h"

namespace tavoli::test {

[[nodiscard]] inline std::vector<std::uint8_t> matrixOf(const TLuminanceSource& source) {
  const auto matrix = source.Matrix();
  return {matrix.begin(), matrix.end()};
}

}  // namespace tavoli::test
