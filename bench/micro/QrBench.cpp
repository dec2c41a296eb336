// QR decoding: a sampled module grid through the decoder, and a picture through the reader.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/micro/FreshDecode.h"
#include "engine/BinaryBitmap.h"
#include "engine/Common/BitMatrix.h"
#include "engine/HybridBinarizer.h"
#include "engine/QrCode/Internal/Decoder.h"
#include "engine/QrCode/QRCodeReader.h"
#include "engine/QrCode/QRCodeSymbolReader.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/Scan/ReadAreas.h"
#include "tests/support/ModuleArt.h"

namespace {

using tavoli::Common::TBitMatrix;

// Times the engine on one stored symbol, as bare modules or drawn into grey pictures, and on a
// drawn page that holds none. Inputs and readers are built before the timed loops, so drawing
// costs nothing in the results. The grid and sheet benchmarks first read once untimed and skip
// with an error on a wrong answer, so a broken reader gives no timing. Binarizer and bitmap are
// made anew inside a loop where binarizing should count, and once before it where only the scan
// should. The text below is what kSymbol must decode to, so the two change together.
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

// Returns a new matrix by value on each call. The painters take their sizes from its width and
// height, 57 each here, so another symbol needs no change to their arithmetic.
TBitMatrix symbolModules() {
  return tavoli::test::modulesFromArt(kSymbol);
}

// A 640 × 480 greyscale picture with the symbol at 5 pixels a module, dark 40 on light 210.
std::vector<std::uint8_t> symbolPicture(int width, int height) {
  // The picture must be at least 285 pixels each way (57 modules of 5), or the offsets below turn
  // negative and the writes leave the buffer.
  const TBitMatrix modules = symbolModules();
  constexpr int kScale = 5;
  // Centres the symbol, rounding down: at 640 × 480, left is (640 − 285) / 2 = 177 and top is (480
  // − 285) / 2 = 97. The light margin left around it serves as the quiet zone.
  const int left = (width - modules.width() * kScale) / 2;
  const int top = (height - modules.height() * kScale) / 2;
  // Filled with the light level first, so the loops below write only the dark modules.
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                 210);
  for (int y = 0; y < modules.height() * kScale; ++y) {
    for (int x = 0; x < modules.width() * kScale; ++x) {
      // Integer division maps a pixel back to its module: x from 0 to 4 gives module 0, and 284,
      // the last, gives 56.
      if (modules.getBit(x / kScale, y / kScale)) {
        gray[static_cast<std::size_t>(top + y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(left + x)] = 40;
      }
    }
  }
  return gray;
}

// Times the decoder alone, with no picture, binarizing or finder search. The copy made for each
// pass is inside the timed loop and so part of the figure.
void BM_QRCodeReader_decodeGrid(benchmark::State& state) {
  const TBitMatrix modules = symbolModules();
  tavoli::QrCode::Internal::TQRDecoder decoder;
  {
    // Decodes a copy, since decoding changes the grid and the loop below still needs the original
    // modules.
    TBitMatrix grid = modules.Clone();
    const auto result = decoder.decode(grid, nullptr);
    if (!result || result->Text() != kText) {
      state.SkipWithError("the grid does not decode to the expected text");
      // Returning before the loop leaves the benchmark marked as failed instead of timing a decode
      // that gives up early.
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

// Times the single reader on a whole picture. The timed loop runs inside timeFreshDecodes, so the
// iteration count is read only after that call.
void BM_QRCodeReader_decode(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  const std::vector<std::uint8_t> gray = symbolPicture(width, height);
  const auto source = std::make_shared<tavoli::TRGBLuminanceSource>(gray, width, height,
                                                                    tavoli::TBitmapFormat::Gray8);
  tavoli::QrCode::TQRCodeReader reader;
  tavoli::bench::timeFreshDecodes(state, reader, source, kText);
  // One byte a pixel, so 640 × 480 counts 307,200 bytes an iteration. The product is kept in 64
  // bits because about 7,000 such iterations already pass the 32-bit signed limit.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(width) * height);
}

// The symbol stays 285 pixels wide in both sizes, so it fills about a quarter of the smaller
// picture and 4% of the larger; the second run mainly adds empty background.
BENCHMARK(BM_QRCodeReader_decode)->Args({640, 480})->Args({1920, 1080});

// The symbol `columns` × `rows` times at 5 pixels a module, quiet zones of 4 modules touching,
// centred in a `width` × `height` picture.
std::vector<std::uint8_t> sheetPicture(int width, int height, int columns, int rows) {
  const TBitMatrix modules = symbolModules();
  constexpr int kScale = 5;
  // The 8 extra modules are a 4-module quiet zone on either side, so the pitch is 65 × 5 = 325
  // pixels and neighbours stand 40 light pixels apart.
  const int pitch = (modules.width() + 8) * kScale;
  // Centres the whole sheet, then steps over the first quiet zone. For 3 columns in 1600 pixels:
  // (1600 − 975) / 2 + 20 = 332. The sheet has to fit the picture, as the writes below are not
  // bounds-checked.
  const int left = (width - columns * pitch) / 2 + 4 * kScale;
  const int top = (height - rows * pitch) / 2 + 4 * kScale;
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                                 210);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      for (int y = 0; y < modules.height() * kScale; ++y) {
        for (int x = 0; x < modules.width() * kScale; ++x) {
          if (modules.getBit(x / kScale, y / kScale)) {
            gray[static_cast<std::size_t>(top + row * pitch + y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(left + column * pitch + x)] = 40;
          }
        }
      }
    }
  }
  return gray;
}

// A page without a symbol: lines of word-like dark marks under a light gradient, the kind of
// busy picture a whole scan crosses before finding nothing.
std::vector<std::uint8_t> textPagePicture(int width, int height) {
  std::vector<std::uint8_t> gray(static_cast<std::size_t>(width) *
                                 static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The gradient runs from 180 at the top left to 239 at the bottom right, so it fits a byte
      // and stays far lighter than the marks at 50.
      gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
           static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(180 + (x + y) * 60 / (width + height));
    }
  }
  // A fixed start value, so repeated runs of one build time the same page.
  std::uint32_t state = 2024;
  const auto next = [&state](std::uint32_t range) {
    // Unsigned arithmetic wraps at 32 bits by definition. The low 8 bits are dropped because in a
    // generator of this kind they repeat after short periods.
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 8) % range);
  };
  // Lines start 36 rows apart and marks end on a common baseline, line + 23. The tallest mark, 23
  // rows, starts at line + 1, so at least 13 light rows separate two lines.
  for (int line = 40; line + 40 < height; line += 36) {
    // The 40-pixel margin also keeps the writes in range: a mark is at most 16 pixels wide, so one
    // that starts inside the limit ends well before the right edge.
    for (int x = 40; x + 40 < width;) {
      const int markWidth = 3 + next(14);
      const int markHeight = 10 + next(14);
      for (int y = line + 24 - markHeight; y < line + 24; ++y) {
        for (int dx = 0; dx < markWidth; ++dx) {
          gray[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x + dx)] = 50;
        }
      }
      // Gaps are 2 to 5 pixels, as between letters; about one time in six 14 more are added, which
      // makes a word break of 16 to 19.
      x += markWidth + 2 + next(4) + (next(6) == 0 ? 14 : 0);
    }
  }
  return gray;
}

// Times reading every symbol of a sheet, binarizing included. The picture size is fixed, so the
// two registered layouts differ only in how many symbols it holds.
void BM_QRCodeSymbolReader_readAll(benchmark::State& state) {
  const int columns = static_cast<int>(state.range(0));
  const int rows = static_cast<int>(state.range(1));
  constexpr int kWidth = 1600;
  constexpr int kHeight = 1200;
  const std::vector<std::uint8_t> gray = sheetPicture(kWidth, kHeight, columns, rows);
  const auto source = std::make_shared<tavoli::TRGBLuminanceSource>(gray, kWidth, kHeight,
                                                                    tavoli::TBitmapFormat::Gray8);
  tavoli::QrCode::TQRCodeSymbolReader reader;
  const tavoli::Scan::TReadAreas done;
  {
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    const auto found = reader.readAll(bitmap, nullptr, done, 0);
    // Only the number of symbols is compared, not their texts: 1 for the single layout, 9 for 3 ×
    // 3.
    if (found.size() != static_cast<std::size_t>(columns * rows)) {
      state.SkipWithError("the picture does not read every symbol");
      return;
    }
  }
  for (auto _ : state) {
    // A new binarizer and bitmap for each pass, so that no black matrix is carried over and each
    // pass pays for its own.
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    auto found = reader.readAll(bitmap, nullptr, done, 0);
    benchmark::DoNotOptimize(found);
  }
  // Counts symbols, not pictures, so the rates of the 1 × 1 and 3 × 3 layouts compare as cost per
  // symbol.
  state.SetItemsProcessed(state.iterations() * columns * rows);
}

BENCHMARK(BM_QRCodeSymbolReader_readAll)->Args({1, 1})->Args({3, 3})->Unit(benchmark::kMillisecond);

// A 12 MP page with no symbol, binarized and scanned whole: the single reader (argument 0)
// against the reader of every symbol (1), and the binarizer alone (2) that both pay.
void BM_QR_noSymbol12MP(benchmark::State& state) {
  const auto mode = state.range(0);
  constexpr int kWidth = 4000;
  constexpr int kHeight = 3000;
  const std::vector<std::uint8_t> gray = textPagePicture(kWidth, kHeight);
  const auto source = std::make_shared<tavoli::TRGBLuminanceSource>(gray, kWidth, kHeight,
                                                                    tavoli::TBitmapFormat::Gray8);
  tavoli::QrCode::TQRCodeReader single;
  tavoli::QrCode::TQRCodeSymbolReader every;
  const tavoli::Scan::TReadAreas done;
  for (auto _ : state) {
    tavoli::THybridBinarizer binarizer(source);
    tavoli::TBinaryBitmap bitmap(&binarizer);
    if (mode == 2) {
      // Asks for the matrix directly, since no reader runs in this mode to request it. Taking this
      // time from that of mode 0 or 1 leaves roughly what the reader itself costs.
      benchmark::DoNotOptimize(bitmap.BlackMatrix());
    } else if (mode == 1) {
      auto found = every.readAll(bitmap, nullptr, done, 0);
      benchmark::DoNotOptimize(found);
    } else {
      auto result = single.decode(bitmap);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetLabel(mode == 2 ? "binarizer alone" : mode == 1 ? "every symbol" : "single reader");
}

BENCHMARK(BM_QR_noSymbol12MP)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same scans on a bitmap binarized once: only the finder scans and what follows them.
void BM_QR_noSymbol12MP_scanOnly(benchmark::State& state) {
  const bool everySymbol = state.range(0) != 0;
  constexpr int kWidth = 4000;
  constexpr int kHeight = 3000;
  const std::vector<std::uint8_t> gray = textPagePicture(kWidth, kHeight);
  const auto source = std::make_shared<tavoli::TRGBLuminanceSource>(gray, kWidth, kHeight,
                                                                    tavoli::TBitmapFormat::Gray8);
  tavoli::THybridBinarizer binarizer(source);
  tavoli::TBinaryBitmap bitmap(&binarizer);
  // Forces the binarizing before the loop; otherwise the first timed pass would pay for it. The
  // bitmap holds a pointer to the binarizer, so both must live until the loop ends.
  benchmark::DoNotOptimize(bitmap.BlackMatrix());
  tavoli::QrCode::TQRCodeReader single;
  tavoli::QrCode::TQRCodeSymbolReader every;
  const tavoli::Scan::TReadAreas done;
  for (auto _ : state) {
    if (everySymbol) {
      auto found = every.readAll(bitmap, nullptr, done, 0);
      benchmark::DoNotOptimize(found);
    } else {
      auto result = single.decode(bitmap);
      benchmark::DoNotOptimize(result);
    }
  }
  state.SetLabel(everySymbol ? "every symbol" : "single reader");
}

BENCHMARK(BM_QR_noSymbol12MP_scanOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
