// The timing loop of a whole-picture reader as a scan runs it: a fresh binarizer and bitmap for
// each read, so the black matrix is built every time.
#pragma once

#include <string_view>

#include <benchmark/benchmark.h>

#include "engine/BinaryBitmap.h"
#include "engine/HybridBinarizer.h"
#include "engine/LuminanceSource.h"

namespace tavoli::bench {

// Times reader.decode on `source` after checking that it reads `expected` from it (the benchmark
// reports an error and times nothing otherwise).
template <typename Reader>
void timeFreshDecodes(benchmark::State& state, Reader& reader, const TLuminanceSourcePtr& source,
                      std::string_view expected) {
  {
    THybridBinarizer binarizer(source);
    TBinaryBitmap bitmap(&binarizer);
    const auto check = reader.decode(bitmap);
    if (!check || check->text() != expected) {
      state.SkipWithError("the picture does not read as the expected text");
      return;
    }
  }
  for (auto _ : state) {
    THybridBinarizer binarizer(source);
    TBinaryBitmap bitmap(&binarizer);
    auto result = reader.decode(bitmap);
    benchmark::DoNotOptimize(result);
  }
}

}  // namespace tavoli::bench
