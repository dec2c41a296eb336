// The Exif orientation tag of JPEG photographs: phones store the sensor's rows as they come and
// record how to turn them upright.
#pragma once

#include <cstdint>
#include <span>

#include "engine/Platform/Bitmap.h"

namespace tavoli::imageio {

// Orientation 1 to 8 (TIFF tag 0x0112 in IFD0) from the payload of a JPEG APP1 segment, which
// begins with "Exif\0\0". Returns 1 (as stored) when the payload is not Exif, lacks the tag or
// holds a malformed or out-of-range value. Never reads outside `app1Payload`.
[[nodiscard]] int exifOrientation(std::span<const std::uint8_t> app1Payload) noexcept;

// The picture as shown once `orientation` is applied: 2 mirrors left to right, 3 turns by 180°,
// 4 mirrors top to bottom, 5 transposes, 6 turns 90° clockwise, 7 transposes across the other
// diagonal, 8 turns 90° counter-clockwise. Orientations 5 to 8 swap width and height; 1 and
// any value outside 1 to 8 return the picture unchanged.
[[nodiscard]] Platform::TBitmap applyOrientation(Platform::TBitmap bitmap, int orientation);

}  // namespace tavoli::imageio
