/*
 * Turns rows of characters into a module matrix, taking the width from the first row.
 */
#include "tests/support/ModuleArt.h"

#include <cassert>
#include <cstddef>

namespace tavoli::test {

Common::TBitMatrix modulesFromArt(std::span<const std::string_view> rows, char dark) {
  assert(!rows.empty());
  const auto width = static_cast<int>(rows.front().size());
  Common::TBitMatrix modules(width, static_cast<int>(rows.size()));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    // A longer row would set bits beyond the matrix width. Builds with NDEBUG drop this check, so
    // callers must keep the lengths equal.
    assert(rows[y].size() == rows.front().size());
    for (std::size_t x = 0; x < rows[y].size(); ++x) {
      if (rows[y][x] == dark) {
        modules.setBit(static_cast<int>(x), static_cast<int>(y), true);
      }
    }
  }
  return modules;
}

}  // namespace tavoli::test
