// Data Matrix decoding: a sampled module grid through the decoder, and a picture through the
// reader.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/DataMatrixReader.h"
#include "engine/Datamatrix/Internal/Decoder.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"

namespace {

using tavoli::Common::TBitMatrix;

constexpr std::string_view kText = "https://tavoli.example/dm?id=0123456789";

// A 32 × 32 symbol (four data regions) made by dmtxwrite 0.7.5 (`dmtxwrite -s 32x32 -p`), one
// character a module: "#" dark.
constexpr std::array<std::string_view, 32> kSymbol{
    "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.", "##..#.####.#..####.....#..#.####",
    "#..#.#.#.##..##.##.###..........", "#......#..#..####...#..###...#.#",
    "##.#.#..###..##.#####.####.####.", "##.##..####.#####..###....#..#.#",
    "###.#.#.#.##....#..##.#.#..####.", "##..##.#.###.#.###..#.##..#.####",
    "###.##..####.##.###..###..##.#..", "##.#.#.#.#.######..###.......###",
    "#.#..#.#..##.#..##.#..####..###.", "#.#..###...######.##.#.#.#.#.###",
    "##.#.#........#.#..###.#..##..#.", "#.......##.#.#.######..#..#.#..#",
    "##.######...###.##.#..####.##...", "################################",
    "#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.", "###.###.#......##..#.##.#..#...#",
    "##.#....####....##..##..####....", "#.##.#####..#..#####....##.....#",
    "##.#####...###..###..#.##....##.", "#.#..#.##.###.#####..#######.###",
    "#..##..##....##.#..#####...##.#.", "#.#.#.#.##.#..#####..####.....##",
    "#..##.##.##..#..#...#.#.####.#..", "#..###.#.#...#.#####.#.#...##.##",
    "###...#.....#...#....###...##...", "#..##..######.####...#.##.##...#",
    "###..#####.###..##.#.##..#####..", "#...##.#.##..#.##.#....###.#...#",
    "##...#...##.###.#.#...###...#...", "################################",
};

TBitMatrix symbolModules() {
  TBitMatrix modules(static_cast<int>(kSymbol.size()));
  for (std::size_t y = 0; y < kSymbol.size(); ++y) {
    for (std::size_t x = 0; x < kSymbol[y].size(); ++x) {
      if (kSymbol[y][x] == '#') {
        modules.setBit(static_cast<int>(x), static_cast<int>(y), true);
      }
    }
  }
  return modules;
}

// Grey pixels of the symbol at `scale` pixels a module inside a quiet zone of two modules.
std::vector<std::uint8_t> symbolPicture(int scale, int& side) {
  const TBitMatrix modules = symbolModules();
  side = (modules.width() + 4) * scale;
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(side) * static_cast<std::size_t>(side),
                                 255);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (modules.getBit(x / scale - 2, y / scale - 2)) {
        gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
             static_cast<std::size_t>(x)] = 0;
      }
    }
  }
  return gray;
}

void BM_DataMatrixDecoder_decode(benchmark::State& state) {
  const TBitMatrix modules = symbolModules();
  tavoli::Datamatrix::Internal::TDataMatrixDecoder decoder;
  const auto check = decoder.decode(modules);
  if (!check || check->Text() != kText) {
    state.SkipWithError("the grid does not decode to the expected text");
    return;
  }
  for (auto _ : state) {
    auto result = decoder.decode(modules);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_DataMatrixDecoder_decode);

void BM_DataMatrixReader_decode(benchmark::State& state) {
  int side = 0;
  const std::vector<std::uint8_t> gray = symbolPicture(static_cast<int>(state.range(0)), side);
  auto source =
      std::make_shared<tavoli::TRGBLuminanceSource>(gray, side, side, tavoli::TBitmapFormat::Gray8);
  tavoli::Datamatrix::TDataMatrixReader reader;
  {
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    const auto check = reader.decode(bitmap);
    if (!check || check->text() != kText) {
      state.SkipWithError("the picture does not read as the expected text");
      return;
    }
  }
  for (auto _ : state) {
    // A fresh bitmap each time, so the black matrix is built as in a real scan.
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    auto result = reader.decode(bitmap);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(gray.size()));
}

BENCHMARK(BM_DataMatrixReader_decode)->Arg(4)->Arg(10);

}  // namespace
