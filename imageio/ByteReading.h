// Bounds-checked reads of little- and big-endian integers from a byte span, for the header
// parsers. Each returns std::nullopt when the value does not lie wholly inside the span.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace tavoli::imageio {

// Builds integers of up to 4 bytes from a span in either byte order, and the four wrappers below
// fix the size and order for common cases. Nothing is thrown: a value that would cross the end
// yields an empty optional, which the caller must test before use.
[[nodiscard]] inline std::optional<std::uint32_t> readUnsigned(std::span<const std::uint8_t> bytes,
                                                               std::size_t offset, std::size_t size,
                                                               bool bigEndian) noexcept {
  // Subtracts instead of adding offset and size, so a huge offset taken from a file cannot wrap
  // around and pass.
  if (offset > bytes.size() || bytes.size() - offset < size) {
    return std::nullopt;
  }
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Visits the most significant byte first in both orders: for the little-endian bytes 34 12 it
    // takes index 1, then 0, giving 0x1234.
    const std::size_t index = bigEndian ? offset + i : offset + size - 1 - i;
    value = (value << 8) | bytes[index];
  }
  return value;
}

[[nodiscard]] inline std::optional<std::uint32_t> readLe16(std::span<const std::uint8_t> bytes,
                                                           std::size_t offset) noexcept {
  return readUnsigned(bytes, offset, 2, false);
}

[[nodiscard]] inline std::optional<std::uint32_t> readLe32(std::span<const std::uint8_t> bytes,
                                                           std::size_t offset) noexcept {
  return readUnsigned(bytes, offset, 4, false);
}

[[nodiscard]] inline std::optional<std::uint32_t> readBe16(std::span<const std::uint8_t> bytes,
                                                           std::size_t offset) noexcept {
  return readUnsigned(bytes, offset, 2, true);
}

[[nodiscard]] inline std::optional<std::uint32_t> readBe32(std::span<const std::uint8_t> bytes,
                                                           std::size_t offset) noexcept {
  return readUnsigned(bytes, offset, 4, true);
}

}  // namespace tavoli::imageio
