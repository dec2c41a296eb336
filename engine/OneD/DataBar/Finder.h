// The finder patterns of GS1 DataBar Omnidirectional: five runs, fifteen modules, nine values.
#pragma once

#include <array>
#include <cstdlib>
#include <optional>
#include <span>

namespace tavoli::OneD::DataBar {

// Five runs of a finder in sixteenths of a module, its fifteen modules being 240; nullopt for
// fewer pixels than modules, which cannot show the one-module runs.
// REQUIRES: runs.size() == 5.
[[nodiscard]] std::optional<std::array<int, 5>> finderSixteenths(
    std::span<const int> runs) noexcept;

// Whether a run of `sixteenths` is `modules` modules wide within half a module.
[[nodiscard]] inline bool aboutModules(int sixteenths, int modules) noexcept {
  return std::abs(sixteenths - modules * 16) <= 8;
}

// The value (0-8) of five runs read from the finder's wide end (its first run three, two or one
// modules, its last two runs one module each), or -1 when no finder's widths fit them within
// half a module each.
// REQUIRES: runs.size() == 5.
[[nodiscard]] int finderValue(std::span<const int> runs) noexcept;

}  // namespace tavoli::OneD::DataBar
