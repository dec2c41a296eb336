// Data Matrix decoding: a sampled module grid through the decoder, and a picture through the
// reader.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/micro/FreshDecode.h"
#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/DataMatrixReader.h"
#include "engine/Datamatrix/DataMatrixSymbolReader.h"
#include "engine/Datamatrix/Internal/Decoder.h"
#include "engine/Datamatrix/Internal/SymbolCandidates.h"
#include "engine/HybridBinarizer.h"
#include "engine/RGBLuminanceSource.h"
#include "tests/support/ModuleArt.h"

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
  return tavoli::test::modulesFromArt(kSymbol);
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
  tavoli::bench::timeFreshDecodes(state, reader, source, kText);
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(gray.size()));
}

BENCHMARK(BM_DataMatrixReader_decode)->Arg(4)->Arg(10);

// Scenes for the readers of one and of every symbol: a 1600 × 1200 page with one symbol, with
// nine in a 3 × 3 sheet, with none, and a 12 MP page with none. The page carries lines of small
// dark blocks, like print, and a few noisy photos, so the search for patches has work to do.
struct TScene {
  int width;
  int height;
  int symbols;
};

constexpr std::array<TScene, 4> kScenes{
    {{1600, 1200, 1}, {1600, 1200, 9}, {1600, 1200, 0}, {4000, 3000, 0}}};

std::vector<std::uint8_t> scenePicture(const TScene& scene) {
  std::vector<std::uint8_t> gray(
      static_cast<std::size_t>(scene.width) * static_cast<std::size_t>(scene.height), 235);
  const auto fill = [&](int left, int top, int w, int h, std::uint8_t value) {
    for (int y = std::max(top, 0); y < std::min(top + h, scene.height); ++y) {
      for (int x = std::max(left, 0); x < std::min(left + w, scene.width); ++x) {
        gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(scene.width) +
             static_cast<std::size_t>(x)] = value;
      }
    }
  };
  // Print: a line of letter-sized blocks every 40 pixels down the left third of the page.
  std::mt19937 random(11);
  for (int y = 40; y + 20 < scene.height; y += 40) {
    for (int x = 40; x < scene.width / 3;) {
      const int w = 6 + static_cast<int>(random() % 10);
      fill(x, y, w, 12 + static_cast<int>(random() % 6), 30);
      x += w + 3 + static_cast<int>(random() % 12);
    }
  }
  // Photos: one 240 × 180 patch of random 3-pixel dots per megapixel, down the left third, each
  // a patch of colour changes both ways that the search must try and give up on.
  const int photos = std::max(1, scene.width * scene.height / 1000000);
  for (int i = 0; i < photos; ++i) {
    const int left = 40 + (i % 4) * 280;
    const int top = 60 + (i / 4) * 240;
    for (int y = 0; y < 180; y += 3) {
      for (int x = 0; x < 240; x += 3) {
        fill(left + x, top + y, 3, 3, (random() & 1u) != 0 ? 40 : 220);
      }
    }
  }
  const TBitMatrix modules = symbolModules();
  constexpr int kScale = 6;
  const int side = modules.width() * kScale;
  for (int i = 0; i < scene.symbols; ++i) {
    // One symbol in the middle of the right two thirds; nine at a 300-pixel pitch around it.
    const int cx = scene.width * 2 / 3 + (scene.symbols == 1 ? 0 : (i % 3 - 1) * 300);
    const int cy = scene.height / 2 + (scene.symbols == 1 ? 0 : (i / 3 - 1) * 300);
    fill(cx - side / 2 - 2 * kScale, cy - side / 2 - 2 * kScale, side + 4 * kScale,
         side + 4 * kScale, 250);
    for (int y = 0; y < modules.height(); ++y) {
      for (int x = 0; x < modules.width(); ++x) {
        if (modules.getBit(x, y)) {
          fill(cx - side / 2 + x * kScale, cy - side / 2 + y * kScale, kScale, kScale, 20);
        }
      }
    }
  }
  return gray;
}

// Reads the scene state.range(0) with `read` on a fresh bitmap each time (the black matrix built
// as in a real scan); `read` returns the number of symbols read, which must be `expected`.
template <typename Read>
void runScene(benchmark::State& state, Read&& read, bool everySymbol) {
  const TScene& scene = kScenes.at(static_cast<std::size_t>(state.range(0)));
  const std::vector<std::uint8_t> gray = scenePicture(scene);
  auto source = std::make_shared<tavoli::TRGBLuminanceSource>(gray, scene.width, scene.height,
                                                              tavoli::TBitmapFormat::Gray8);
  const int expected = everySymbol ? scene.symbols : std::min(scene.symbols, 1);
  {
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    if (read(bitmap) != expected) {
      state.SkipWithError("the scene does not read as expected");
      return;
    }
    // How much the scene gives the patch search to try, whatever the cap.
    state.counters["patches"] = static_cast<double>(
        tavoli::Datamatrix::Internal::findSymbolCandidates(*bitmap.BlackMatrix(), 1 << 20, true)
            .size());
  }
  for (auto _ : state) {
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    benchmark::DoNotOptimize(read(bitmap));
  }
  state.SetLabel(std::to_string(scene.width) + "x" + std::to_string(scene.height) + ", " +
                 std::to_string(scene.symbols) + " symbols");
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(gray.size()));
}

void BM_DataMatrixReader_decodeScene(benchmark::State& state) {
  tavoli::Datamatrix::TDataMatrixReader reader;
  runScene(
      state,
      [&](tavoli::TBinaryBitmap& bitmap) { return reader.decode(bitmap) != nullptr ? 1 : 0; },
      false);
}

void BM_DataMatrixSymbolReader_readAll(benchmark::State& state) {
  tavoli::Datamatrix::TDataMatrixSymbolReader reader;
  const tavoli::Scan::TReadAreas done;
  runScene(
      state,
      [&](tavoli::TBinaryBitmap& bitmap) {
        return static_cast<int>(reader.readAll(bitmap, nullptr, done, 0).size());
      },
      true);
}

BENCHMARK(BM_DataMatrixReader_decodeScene)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataMatrixSymbolReader_readAll)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
