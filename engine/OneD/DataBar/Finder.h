// The finder patterns of GS1 DataBar Omnidirectional: five runs, fifteen modules, nine values.
#pragma once

#include <span>

namespace tavoli::OneD::DataBar {

// The value (0-8) of five runs read from the finder's wide end (its first run three, two or one
// modules, its last two runs one module each), or -1 when no finder's widths fit them within
// half a module each.
// REQUIRES: runs.size() == 5.
[[nodiscard]] int finderValue(std::span<const int> runs) noexcept;

}  // namespace tavoli::OneD::DataBar
