// QR decoding: a sampled module grid through the decoder, and a picture through the reader.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"
#include "engine/HybridBinarizer.h"
#include "engine/QrCode/Internal/Decoder.h"
#include "engine/QrCode/QRCodeReader.h"
#include "engine/RGBLuminanceSource.h"

namespace {

using tavoli::Common::TBitMatrix;

constexpr std::string_view kText = "https://tavoli.example/benchmark?id=0123456789&lang=en";

// Version 10-M made by qrencode 4.1.1 (`qrencode -v 10 -l M -m 0 -t ASCII`), one character a
// module: "#" dark.
constexpr std::array<std::string_view, 57> kSymbol{
    "#######........##..##.##.#...##...###.###.######..#######",
    "#.....#.#..##.####.#.#.###..####...#...#...#.#.#..#.....#",
    "#.###.#..#..##..##.#.###..##.#..##..#.#.##...###..#.###.#",
    "#.###.#....#.#...#.###.....#.##.###.##..####...#..#.###.#",
    "#.###.#.#..#.###..#..##.#.#####..#...##..#.##..#..#.###.#",
    "#.....#..#.#..#.......#..##...#.##..###.##.####...#.....#",
    "#######.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#.#######",
    "..........#.####....####.##...#..#.###...#......#........",
    "#.#.#.#..##.#...#..#.#.########.#######.###.#.###...#..#.",
    "#...##...#.##.#..###.#.##.##..#..#...#...#.....#.#....##.",
    "###...#.#####.####.#..###..##.#.#######.###.#..####.#...#",
    "##.#.#..##.#.###.#.#......##.#.#..##..##..##...#..##..##.",
    ".####.#####.#.....#...###.##.###...#...#...#.##.#..#..#.#",
    "##.......#####.#...#...#.#.###.##..##.###.#####.#.####.##",
    "......#####..###.#.#..######.###...#..##..##.#....##.####",
    "#.##.#.#.#####..#.....##.#....#..#...#..#.#..#..##.#.#.#.",
    "..###.#.###..#.#.#.#..#.###.#...###.#####...######...####",
    "..#.#...#.#.....##....#.#.#...#..#...#.......#.###....#..",
    ".#....#.#...........##...##.#.#.###.####....######..#...#",
    "#.#..#..##..#.#...###.#.##.#.#..#.##..##..##..#.....#.#..",
    ".##..##...#.#..##.#.#..#####.####..#...#...#...#.####.#.#",
    "#..#...#....##.##...#..#.#.###....###.###.###.#..###.###.",
    "##..#.#.#.#..#.##..###.#####.##.#.##..##..##..##.#..#.##.",
    ".#..##.####...###..##.##.#...##..#....#..#.###..##.....##",
    ".#....#........##.#...#.###.##..###.#.#.###########.##.#.",
    ".##.#....##########.#.#.#.#..#...#.......#.#.#.#.#...#...",
    "..#######....##.##...##..######.###.#...####.########.#.#",
    "###.#...#.###.#.###..##.###...##..###.##..##.#.##...##...",
    ".####.#.#.#.###.#.###.#####.#.##...##..#...#.##.#.#.#...#",
    ".#..#...#....###.#######..#...###.###.###.###..##...##...",
    ".#.######.#.####.####.##..######..#.#.##..##.#..#########",
    "#..###..#.#...###..###.#.#.#..#..#...#...#...####..#.#.##",
    ".#.#.######.#.###..####.#.#...#.##..###.###.#.####..###..",
    "#...##...##..#....#..##.###..........#...#...#..###.#.###",
    ".##..##.#..##.##..#####...###.#.#...###.###.#.##.#......#",
    "....#....###.#.##.####..#.###..#..##..###..#..##.#..#.##.",
    "..##.##.####.##..#..##.###.###.#...#...#####......###.#.#",
    "###.##.###....##.##...##...#.####.###.#....##.##...#.#.#.",
    "...#####..#....##.#.#..##..###.#..##..#.##.#..#...######.",
    "#.#.#..##.....#..#.##..#.#.#.#.###...#...#...#..#..#.#.##",
    "#.....##...##.###.....#.#.#.#.#####.###.###.#####..#.###.",
    "#....#.##.###.#.....##..##..#....#...#...#...#.######....",
    "##....##.##....##..##.....#...##.##.###.###.#####.###.#.#",
    "##.###..#.....##..#.##..#...#..#..##...#..###.#..####....",
    "#.#...####......###...####.###.#...#.###...##......#.#..#",
    "##..##..###..#.##......#...#.####.####.##.#.#.#.#....#.#.",
    "#.#..##.#.#.#######..####..###.#..##...#..##..###...#.##.",
    "#####....##..##..#..#.##.#.#.#...#.###...#.....##....####",
    "......#.##..###.....##..#.#####.#######.###.#..#########.",
    "........#.#.#.##.#.#.###.##...#..#..##...#.....##...#.#..",
    "#######..#...#####.#.##..##.#.#.####.##.###.#..##.#.#....",
    "#.....#...#.##.#..#.#..####...##.###..##..##..#.#...#.###",
    "#.###.#.#..#..#.#..#.#.##.######..##...#...#...######.#..",
    "#.###.#..#...#....#.##.#...#..###..##.###.###.#...##.#.#.",
    "#.###.#.###.######.#.#####.#.#.#...#..##..##..#.#..#.##.#",
    "#.....#..##....##..###.#.####....#...#.####..#....####.#.",
    "#######.#....#######.#..##.#....###.#####.#.###.#.##.####",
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

// A 640 × 480 greyscale picture with the symbol at 5 pixels a module, dark 40 on light 210.
std::vector<std::uint8_t> symbolPicture(int width, int height) {
  const TBitMatrix modules = symbolModules();
  constexpr int kScale = 5;
  const int left = (width - modules.width() * kScale) / 2;
  const int top = (height - modules.height() * kScale) / 2;
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                 210);
  for (int y = 0; y < modules.height() * kScale; ++y) {
    for (int x = 0; x < modules.width() * kScale; ++x) {
      if (modules.getBit(x / kScale, y / kScale)) {
        gray[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(left + x)] = 40;
      }
    }
  }
  return gray;
}

void BM_QRCodeReader_decodeGrid(benchmark::State& state) {
  const TBitMatrix modules = symbolModules();
  tavoli::QrCode::Internal::TQRDecoder decoder;
  {
    TBitMatrix grid = modules.Clone();
    const auto result = decoder.decode(grid, nullptr);
    if (!result || result->Text() != kText) {
      state.SkipWithError("the grid does not decode to the expected text");
      return;
    }
  }
  for (auto _ : state) {
    TBitMatrix grid = modules.Clone();  // the decoder unmasks the grid in place
    auto result = decoder.decode(grid, nullptr);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_QRCodeReader_decodeGrid);

void BM_QRCodeReader_decode(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const std::vector<std::uint8_t> gray = symbolPicture(width, height);
  const auto source = std::make_shared<tavoli::TRGBLuminanceSource>(gray, width, height,
                                                                    tavoli::TBitmapFormat::Gray8);
  tavoli::QrCode::TQRCodeReader reader;
  {
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    const auto result = reader.decode(bitmap);
    if (!result || result->text() != kText) {
      state.SkipWithError("the picture does not decode to the expected text");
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
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(width) * height);
}

BENCHMARK(BM_QRCodeReader_decode)->Args({640, 480})->Args({1920, 1080});

}  // namespace
