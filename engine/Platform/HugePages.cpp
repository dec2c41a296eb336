/*
 * Narrows a buffer to the 2 MiB-aligned part inside it and hands that to madvise; does nothing
 * without MADV_HUGEPAGE.
 */
#include "engine/Platform/HugePages.h"

#include <cstdint>

#if defined(__linux__)
#  include <sys/mman.h>
#endif

namespace tavoli::Platform {

void preferHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (data == nullptr || bytes < 2 * kHugePage) {
    return;
  }
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  // Start rounds up, end down, so memory outside the buffer is never advised: 3 MiB to 9 MiB
  // becomes 4 to 8.
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) {
    // Advice only: where it is refused, the pages are the ordinary ones.
    static_cast<void>(madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE));
  }
#endif
}

}  // namespace tavoli::Platform
