// Large working buffers backed by huge pages where the system offers them.
#pragma once

#include <cstddef>
#include <vector>

namespace tavoli::Platform {

// Asks the system to back the whole 2 MiB pages inside [data, data + bytes) with huge pages,
// before the memory is first touched: a photo's buffers of tens of megabytes otherwise take one
// page fault every 4 KiB, which costs more than filling them. No effect on ranges under 4 MiB or
// where transparent huge pages are unknown or off.
void preferHugePages(void* data, std::size_t bytes) noexcept;

// `count` copies of `value` in storage that preferHugePages covered before they were written.
template <typename T>
[[nodiscard]] std::vector<T> largeVector(std::size_t count, const T& value = T{}) {
  std::vector<T> values;
  values.reserve(count);
  preferHugePages(values.data(), count * sizeof(T));
  values.assign(count, value);
  return values;
}

}  // namespace tavoli::Platform
