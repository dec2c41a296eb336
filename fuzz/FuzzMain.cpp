// The libFuzzer entry point. Each fuzzer binary is this file built with TAVOLI_FUZZ_TARGET
// naming one entry of kTargets.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzTargets.h"

#ifndef TAVOLI_FUZZ_TARGET
#  error "TAVOLI_FUZZ_TARGET must name the target this binary runs"
#endif

namespace {

const tavoli::fuzz::TTarget& target() {
  static const tavoli::fuzz::TTarget& chosen = []() -> const tavoli::fuzz::TTarget& {
    for (const auto& candidate : tavoli::fuzz::kTargets) {
      if (candidate.name == std::string_view(TAVOLI_FUZZ_TARGET)) {
        return candidate;
      }
    }
    tavoli::fuzz::fuzzCheck(false, "TAVOLI_FUZZ_TARGET names a target");
    return tavoli::fuzz::kTargets.front();
  }();
  return chosen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  target().run({data, size});
  return 0;
}
