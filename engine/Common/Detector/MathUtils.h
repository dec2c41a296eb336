// Small numeric routines the two-dimensional detectors share, and the one place where picture
// geometry crosses from float to int.
#pragma once

#include <cstdint>
#include <optional>

namespace tavoli::Common::Detector::MathUtils {

// √((x1 − x2)² + (y1 − y2)²), computed in double precision and returned as float.
[[nodiscard]] float distance(double x1, double y1, double x2, double y2) noexcept;

// Halves away from zero, computed as the truncation of d ± 0.5 in single precision (so
// 0.49999997 gives 1, as the float sum rounds up). NaN gives 0; values beyond the 32-bit range,
// infinities included, saturate at INT32_MIN / INT32_MAX.
[[nodiscard]] std::int32_t roundToNearest(float d) noexcept;

// The checked conversions every float-to-int step of the geometry goes through: nullopt for NaN,
// ±∞ and results outside the int range, which a caller treats as "nothing found".
[[nodiscard]] std::optional<int> floorToInt(float value) noexcept;
[[nodiscard]] std::optional<int> truncateToInt(float value) noexcept;
// Ties to even (2.5 → 2, 3.5 → 4).
[[nodiscard]] std::optional<int> roundTiesToEven(float value) noexcept;

}  // namespace tavoli::Common::Detector::MathUtils
