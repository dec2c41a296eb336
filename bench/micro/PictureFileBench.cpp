// readBarcodes on a grey picture from a binary PGM file named by TAVOLI_BENCH_PGM: the C++ side
// of bench/python/overhead.py, which times the Python module on the very same pixels. Registered
// only when the variable is set, so a plain run of tavoli_bench is unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "tavoli/ReadBarcodes.h"
#include "tests/support/PgmFile.h"

namespace tavoli {
namespace {

void readPgmFile(benchmark::State& state, const std::string& path) {
  // A P5 file with maxval 255 and no comments, as overhead.py writes it.
  const test::GreyPicture picture = test::readGreyPgm(path).value_or(test::GreyPicture{});
  if (picture.pixels.empty()) {
    state.SkipWithError(("not a binary 8-bit PGM: " + path).c_str());
    return;
  }
  const ImageView view(picture.pixels.data(), picture.width, picture.height, PixelFormat::Gray8);
  ReaderOptions options;
  options.tryInverted = true;  // the defaults of tavoli-scan and of the Python module
  if (readBarcodes(view, options).empty()) {
    state.SkipWithError("the picture reads as nothing");
    return;
  }
  for (auto _ : state) {
    std::vector<Barcode> barcodes = readBarcodes(view, options);
    benchmark::DoNotOptimize(barcodes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

const bool kRegistered = [] {
  if (const char* path = std::getenv("TAVOLI_BENCH_PGM")) {
    benchmark::RegisterBenchmark("BM_readBarcodes_PgmFile", readPgmFile, std::string(path))
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace tavoli
