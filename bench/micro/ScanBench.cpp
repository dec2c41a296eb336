// Whole scans through TScanManager::Scan (the first symbol) and readBarcodes (every symbol): the
// worst case, a 12-megapixel photo holding no symbol (every reader runs to its end), and typical
// photos holding one symbol of each format.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/BarcodeFormat.h"
#include "engine/Platform/Bitmap.h"
#include "engine/ReadResult.h"
#include "engine/ScanManager.h"
#include "tavoli/ReadBarcodes.h"

namespace tavoli {
namespace {

// Symbols from an independent encoder, one character a module: "#" dark.
// The linear ones, one row of the bars each, from zint 2.11.1:
// `zint -b B --scale=0.5 --notext -d TEXT` with the B and TEXT above each row.
constexpr std::array<std::string_view, 8> kLinearRows{
    // -b 20 -d "Tavoli-128/2026"
    "##.#..#....##.###...#.#..#.##....####.#..#..#...####.#.##..#.#....#....##.#..#..##.###..#..###"
    "..##.##..###..#.###.#..##..#.###..##..#.###.####.##..#..###.###..#..##.##..#....#.##...###.#.#"
    "#",
    // -b 8 -d "TAVOLI-39"
    "#..#.##.##.#.#.#.##.##..#.##.#.#..#.##.#..##.#.#.##.##.#.##.#..#.#.##.#.#..##.#.##.#..##.#.#.."
    "#.#.##.##.##.##..#.#.#.#.##..#.##.#.#..#.##.##.#",
    // -b 25 -d "TAVOLI-93"
    "#.#.####.##.#..##.##.#.#...##..##.#.#..#.##..#.#.##...#.##...#.#..#.###.#....#.#.#.#....#.#.#."
    "##...#..###.#.#.#.####.#",
    // -b 3 -d "0123456789"
    "#.#.#...#.###.###.#...#...###...#.#.###.#...#.###...#.###.#.###.###.#...#...###.#...#.###...#."
    "###.#",
    // -b 13 -d "590123412345"
    "#.#...#.##.#..###.##..##..#..##.####.#..###.#.#.#.##..##.##.##..#....#.#.###..#..###.#...#..#."
    "#",
    // -b 13 -d "9638507"
    "#.#...#.##.#.####.####.#.##.###.#.#.#..###.###..#.#...#..#.###..#.#",
    // -b 34 -d "03600029145"
    "#.#...##.#.####.#.#.####...##.#...##.#...##.#.#.#.##.##..###.#..##..##.#.###..#..###.##.##..#."
    "#",
    // -b 37 -d "0425261"
    "#.#..###.#..#..##.###..#..##.##.#.####..##..#.#.#.#",
};

// zint 2.11.1: `zint -b 58 --scale=0.5 --notext -d "https://tavoli.example/scan?id=42"`, cropped to
// the symbol.
constexpr std::array<std::string_view, 29> kQrCode{
    "#######.##...###..#.#.#######", "#.....#.########.#.#..#.....#",
    "#.###.#.#.##.##....##.#.###.#", "#.###.#...###.##.#..#.#.###.#",
    "#.###.#.##..##.#.#.#..#.###.#", "#.....#...#####...#...#.....#",
    "#######.#.#.#.#.#.#.#.#######", "..............#....#.........",
    "#..######..#######...#..#.###", ".##..#.####.#.#...##...##.##.",
    "#.#.#.###.#.#.#...#.#.#...#..", "##..#...###...##.#....#..#..#",
    "##..#.#..###.##.#..#..##....#", ".#.#....#...#.....#...#######",
    "#...#.#...##..###.####....#.#", "#.#.....#.#.#####....####.#.#",
    "#.#####.#.##...##..###...#...", "###.#..#..#.#..##.###...#.##.",
    "#####.##..#.#####..#....##..#", "######.#..##.#..#.###.#.###..",
    "##.##.#..##.##.#.###########.", "........#..#.#.###..#...##...",
    "#######.#.#.##.##..##.#.##...", "#.....#.#....#...#.##...#..##",
    "#.###.#.#.##.#.....#######.##", "#.###.#.########.#####......#",
    "#.###.#..#.##..##.####.##.###", "#.....#...####.....#.##.###.#",
    "#######.#.#.####...##...##...",
};

// zint 2.11.1: `zint -b 71 --scale=0.5 --notext -d "Tavoli Data Matrix 2026"`, cropped to the
// symbol.
constexpr std::array<std::string_view, 18> kDataMatrix{
    "#.#.#.#.#.#.#.#.#.", "####.#.#.######..#", "##.##.#.#.#.#.###.", "####.###..#####.##",
    "#.#.###.#...###.#.", "####...###.#####.#", "#.#....###..###...", "#.#.###.###..###.#",
    "#.###.#..##.#####.", "####..#...########", "#.#...#.#.#.#.###.", "#....#.#.........#",
    "###.###..#...#.#..", "####..#.##########", "#.##.#..#.#.##..#.", "#...###.#.....#.##",
    "###.##..#..#.####.", "##################",
};

// zint 2.11.1: `zint -b 55 --scale=0.5 --notext -d "https://tavoli.example/scan?id=42"`, cropped
// to the symbol: the QR Code's data, for comparing what each costs.
// clang-format off
constexpr std::array<std::string_view, 30> kPdf417{
    "########.#.#.#...###.#.#..###.....##.#.###.####....##....##.#.#.....#.###....###.#...#####.#.#.#####..#######.#...#.#..#",
    "########.#.#.#...###.#.#..###.....##.#.###.####....##....##.#.#.....#.###....###.#...#####.#.#.#####..#######.#...#.#..#",
    "########.#.#.#...###.#.#..###.....##.#.###.####....##....##.#.#.....#.###....###.#...#####.#.#.#####..#######.#...#.#..#",
    "########.#.#.#...#####.#.#...##...###...#.##...#...##..####.#.#####.###...#...###.##.#####.#.#..##....#######.#...#.#..#",
    "########.#.#.#...#####.#.#...##...###...#.##...#...##..####.#.#####.###...#...###.##.#####.#.#..##....#######.#...#.#..#",
    "########.#.#.#...#####.#.#...##...###...#.##...#...##..####.#.#####.###...#...###.##.#####.#.#..##....#######.#...#.#..#",
    "########.#.#.#...#.#.#..####......##.######.##..#..#.#.##....#####..##..##....#.####.##.#.#...#####...#######.#...#.#..#",
    "########.#.#.#...#.#.#..####......##.######.##..#..#.#.##....#####..##..##....#.####.##.#.#...#####...#######.#...#.#..#",
    "########.#.#.#...#.#.#..####......##.######.##..#..#.#.##....#####..##..##....#.####.##.#.#...#####...#######.#...#.#..#",
    "########.#.#.#...#.#.#####.#####..##.##..###..###..###.###..##..##..#...##..##....#..##.#.####..#####.#######.#...#.#..#",
    "########.#.#.#...#.#.#####.#####..##.##..###..###..###.###..##..##..#...##..##....#..##.#.####..#####.#######.#...#.#..#",
    "########.#.#.#...#.#.#####.#####..##.##..###..###..###.###..##..##..#...##..##....#..##.#.####..#####.#######.#...#.#..#",
    "########.#.#.#...##.#.###....#....##.##..####...#..#..#..#####..##..#......#..####.#.##.#.###...#.....#######.#...#.#..#",
    "########.#.#.#...##.#.###....#....##.##..####...#..#..#..#####..##..#......#..####.#.##.#.###...#.....#######.#...#.#..#",
    "########.#.#.#...##.#.###....#....##.##..####...#..#..#..#####..##..#......#..####.#.##.#.###...#.....#######.#...#.#..#",
    "########.#.#.#...#####.#.####.##..#..###..#.....##.##.#.##.######...#...#####.###.##.####.#.####....#.#######.#...#.#..#",
    "########.#.#.#...#####.#.####.##..#..###..#.....##.##.#.##.######...#...#####.###.##.####.#.####....#.#######.#...#.#..#",
    "########.#.#.#...#####.#.####.##..#..###..#.....##.##.#.##.######...#...#####.###.##.####.#.####....#.#######.#...#.#..#",
    "########.#.#.#...#.#..###..###....##.##..#.....#...#....##..##..#...##.#....###.####.###.#..###.#####.#######.#...#.#..#",
    "########.#.#.#...#.#..###..###....##.##..#.....#...#....##..##..#...##.#....###.####.###.#..###.#####.#######.#...#.#..#",
    "########.#.#.#...#.#..###..###....##.##..#.....#...#....##..##..#...##.#....###.####.###.#..###.#####.#######.#...#.#..#",
    "########.#.#.#...####.#..#.#......#.######.#.##....#.###..######..#.#####.#..#....##.##.#.######.####.#######.#...#.#..#",
    "########.#.#.#...####.#..#.#......#.######.#.##....#.###..######..#.#####.#..#....##.##.#.######.####.#######.#...#.#..#",
    "########.#.#.#...####.#..#.#......#.######.#.##....#.###..######..#.#####.#..#....##.##.#.######.####.#######.#...#.#..#",
    "########.#.#.#...######.#..##..#..#.....##..#.###..####.#.#####..##.#.####.#..#......#.#..##...#####..#######.#...#.#..#",
    "########.#.#.#...######.#..##..#..#.....##..#.###..####.#.#####..##.#.####.#..#......#.#..##...#####..#######.#...#.#..#",
    "########.#.#.#...######.#..##..#..#.....##..#.###..####.#.#####..##.#.####.#..#......#.#..##...#####..#######.#...#.#..#",
    "########.#.#.#...#.#...##.....##..#..##....##..#...##.####.###.#....##...#.##...###..#.#...##....##...#######.#...#.#..#",
    "########.#.#.#...#.#...##.....##..#..##....##..#...##.####.###.#....##...#.##...###..#.#...##....##...#######.#...#.#..#",
    "########.#.#.#...#.#...##.....##..#..##....##..#...##.####.###.#....##...#.##...###..#.#...##....##...#######.#...#.#..#",
};

// clang-format on

// Row `index` of kLinearRows as the one row of a symbol.
constexpr std::span<const std::string_view> linearRow(std::size_t index) {
  return std::span<const std::string_view>(kLinearRows).subspan(index, 1);
}

struct SymbolCase {
  std::string_view name;
  TBarcodeFormat format;
  std::string_view expected;
  std::span<const std::string_view> rows;
};

const std::array<SymbolCase, 10> kCases{{
    {"QR_CODE", TBarcodeFormat::QR_CODE, "https://tavoli.example/scan?id=42", kQrCode},
    {"DATA_MATRIX", TBarcodeFormat::DATA_MATRIX, "Tavoli Data Matrix 2026", kDataMatrix},
    {"CODE_128", TBarcodeFormat::CODE_128, "Tavoli-128/2026", linearRow(0)},
    {"CODE_39", TBarcodeFormat::CODE_39, "TAVOLI-39", linearRow(1)},
    {"CODE_93", TBarcodeFormat::CODE_93, "TAVOLI-93", linearRow(2)},
    {"ITF", TBarcodeFormat::ITF, "0123456789", linearRow(3)},
    {"EAN_13", TBarcodeFormat::EAN_13, "5901234123457", linearRow(4)},
    {"EAN_8", TBarcodeFormat::EAN_8, "96385074", linearRow(5)},
    {"UPC_A", TBarcodeFormat::UPC_A, "036000291452", linearRow(6)},
    {"UPC_E", TBarcodeFormat::UPC_E, "04252614", linearRow(7)},
}};

constexpr int kTypicalWidth = 1600;  // a phone photo scaled down for scanning, 2 megapixels
constexpr int kTypicalHeight = 1200;

void setGrey(Platform::TBitmap& bitmap, int x, int y, int grey, std::uint32_t noise) {
  std::uint8_t* pixel = bitmap.ScanLine(y).data() + std::size_t{3} * static_cast<std::size_t>(x);
  for (int channel = 0; channel < 3; ++channel) {
    // A slight colour cast and sensor noise, different in each channel.
    const int jitter = static_cast<int>((noise >> (8 * channel)) % 11) - 5 - 3 * channel;
    pixel[channel] = static_cast<std::uint8_t>(std::clamp(grey + jitter, 0, 255));
  }
}

// A photo-like scene with no symbol: light falling off towards one corner, broad objects with
// soft edges, a few thin straight lines (cables, table edges) and sensor noise everywhere.
Platform::TBitmap makeScene(int width, int height, std::uint32_t seed) {
  std::mt19937 random(seed);
  Platform::TBitmap bitmap(width, height);
  const int bandWidth = std::max(width / 13, 1);
  const int bandHeight = std::max(height / 9, 1);
  for (int y = 0; y < height; ++y) {
    const bool line = y % (height / 7 + 1) < 3;
    for (int x = 0; x < width; ++x) {
      const int light = 60 * (2 * width - x - y / 2) / (2 * width);
      int grey = 70 + light + ((x / bandWidth) * 7 + (y / bandHeight) * 11) % 5 * 18;
      if (line || x % (width / 5 + 1) < 2) {
        grey /= 2;
      }
      setGrey(bitmap, x, y, grey, static_cast<std::uint32_t>(random()));
    }
  }
  return bitmap;
}

// Lays a printed label with the symbol in the middle of the scene, where a user aims the camera:
// paper with a quiet zone, ink a little lighter than black, `module` pixels a module, bars of a
// linear symbol a third of its width tall.
void drawSymbol(Platform::TBitmap& bitmap, const SymbolCase& symbol, int module) {
  std::mt19937 random(7);
  const bool linear = symbol.rows.size() == 1;
  const int columns = static_cast<int>(symbol.rows[0].size());
  const int rows = linear ? std::max(columns / 3, 20) : static_cast<int>(symbol.rows.size());
  const int quiet = linear ? 10 : 4;
  const int left = (bitmap.Width() - columns * module) / 2;
  const int top = (bitmap.Height() - rows * module) / 2;
  for (int my = -quiet; my < rows + quiet; ++my) {
    for (int mx = -quiet; mx < columns + quiet; ++mx) {
      bool dark = false;
      if (mx >= 0 && mx < columns && my >= 0 && my < rows) {
        const std::string_view row = symbol.rows[linear ? 0 : static_cast<std::size_t>(my)];
        dark = row[static_cast<std::size_t>(mx)] == '#';
      }
      for (int dy = 0; dy < module; ++dy) {
        for (int dx = 0; dx < module; ++dx) {
          setGrey(bitmap, left + mx * module + dx, top + my * module + dy, dark ? 45 : 215,
                  static_cast<std::uint32_t>(random()));
        }
      }
    }
  }
}

// A typical photo: the symbol on its label in the middle of a 2-megapixel scene, 3 pixels a
// module for a linear symbol and 6 for a matrix.
Platform::TBitmap typicalPicture(const SymbolCase& symbol) {
  Platform::TBitmap picture = makeScene(kTypicalWidth, kTypicalHeight, 4711);
  drawSymbol(picture, symbol, symbol.rows.size() == 1 ? 3 : 6);
  return picture;
}

void BM_TScanManager_Scan_NoCode_12MP(benchmark::State& state) {
  const Platform::TBitmap picture = makeScene(4000, 3000, 20261215);
  TScanManager manager(TBarcodeFormat::NONE, nullptr);
  for (auto _ : state) {
    auto result = manager.Scan(picture);
    if (result != nullptr) {
      state.SkipWithError(
          ("a symbol was read from a picture that holds none: " + result->text()).c_str());
      break;
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(picture.pixels().size()));
}

BENCHMARK(BM_TScanManager_Scan_NoCode_12MP)->Unit(benchmark::kMillisecond);

// The picture as a library caller hands it over: its own BGR rows, not copied.
ImageView viewOf(const Platform::TBitmap& picture) {
  return ImageView(picture.pixels().data(), picture.Width(), picture.Height(), PixelFormat::BGR);
}

// The no-symbol scene read with `options`.
void readScene(benchmark::State& state, const ReaderOptions& options) {
  const Platform::TBitmap picture = makeScene(4000, 3000, 20261215);
  for (auto _ : state) {
    const std::vector<Barcode> barcodes = readBarcodes(viewOf(picture), options);
    if (!barcodes.empty()) {
      state.SkipWithError(
          ("a symbol was read from a picture that holds none: " + barcodes.front().text).c_str());
      break;
    }
    benchmark::DoNotOptimize(barcodes);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(picture.pixels().size()));
}

void BM_readBarcodes_NoCode_12MP(benchmark::State& state) {
  readScene(state, ReaderOptions{});
}

BENCHMARK(BM_readBarcodes_NoCode_12MP)->Unit(benchmark::kMillisecond);

// The same with every pass and turn asked for: bounded at a few times the default.
void BM_readBarcodes_TryHarder_NoCode_12MP(benchmark::State& state) {
  ReaderOptions options;
  options.tryHarder = true;
  readScene(state, options);
}

BENCHMARK(BM_readBarcodes_TryHarder_NoCode_12MP)->Unit(benchmark::kMillisecond);

// The Data Matrix reader's share of the worst case: the same scan asked for that format alone
// (the passes' luminance and black matrix included).
void BM_readBarcodes_NoCode_12MP_DataMatrixOnly(benchmark::State& state) {
  ReaderOptions options;
  options.formats = {BarcodeFormat::DATA_MATRIX};
  readScene(state, options);
}

BENCHMARK(BM_readBarcodes_NoCode_12MP_DataMatrixOnly)->Unit(benchmark::kMillisecond);

// The worst case without the Codabar and DataBar readers: against the default scan, their share.
void BM_readBarcodes_NoCode_12MP_WithoutCodabarDataBar(benchmark::State& state) {
  ReaderOptions options;
  options.formats = {BarcodeFormat::QR_CODE,  BarcodeFormat::DATA_MATRIX, BarcodeFormat::PDF_417,
                     BarcodeFormat::CODE_128, BarcodeFormat::CODE_39,     BarcodeFormat::CODE_93,
                     BarcodeFormat::ITF,      BarcodeFormat::EAN_13,      BarcodeFormat::EAN_8,
                     BarcodeFormat::UPC_A,    BarcodeFormat::UPC_E};
  readScene(state, options);
}

BENCHMARK(BM_readBarcodes_NoCode_12MP_WithoutCodabarDataBar)->Unit(benchmark::kMillisecond);

// The floor the worst case is measured against: every byte of the same picture read twice, which
// is what a memory-bound scan would cost (once for greyscale, once more for the readers).
void BM_ReadPictureTwice_12MP(benchmark::State& state) {
  const Platform::TBitmap picture = makeScene(4000, 3000, 20261215);
  const std::span<const std::uint8_t> bytes = picture.pixels();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (int pass = 0; pass < 2; ++pass) {
      for (const std::uint8_t value : bytes) {
        sum += value;
      }
      benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}

BENCHMARK(BM_ReadPictureTwice_12MP)->Unit(benchmark::kMillisecond);

void scanTypical(benchmark::State& state, const SymbolCase& symbol) {
  const Platform::TBitmap picture = typicalPicture(symbol);
  TScanManager manager(TBarcodeFormat::NONE, nullptr);
  const auto first = manager.Scan(picture);
  if (first == nullptr || first->format() != symbol.format || first->text() != symbol.expected) {
    const std::string got = first == nullptr ? std::string("nothing")
                                             : std::string(barcodeFormatName(first->format())) +
                                                   " \"" + first->text() + "\"";
    state.SkipWithError(("expected " + std::string(symbol.name) + " \"" +
                         std::string(symbol.expected) + "\", read " + got)
                            .c_str());
    return;
  }
  for (auto _ : state) {
    auto result = manager.Scan(picture);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void readTypical(benchmark::State& state, const SymbolCase& symbol) {
  const Platform::TBitmap picture = typicalPicture(symbol);
  const std::vector<Barcode> first = readBarcodes(viewOf(picture));
  if (first.size() != 1 || first.front().format != symbol.format ||
      first.front().text != symbol.expected) {
    std::string got;
    for (const Barcode& barcode : first) {
      got += " " + std::string(barcodeFormatName(barcode.format)) + " \"" + barcode.text + "\"";
    }
    state.SkipWithError(("expected " + std::string(symbol.name) + " \"" +
                         std::string(symbol.expected) + "\" alone, read" +
                         (got.empty() ? std::string(" nothing") : got))
                            .c_str());
    return;
  }
  for (auto _ : state) {
    const std::vector<Barcode> barcodes = readBarcodes(viewOf(picture));
    benchmark::DoNotOptimize(barcodes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The Data Matrix reader's share of a typical picture: the same scan asked for that format
// alone, which reads the Data Matrix symbol and nothing in the others.
void readTypicalDataMatrixOnly(benchmark::State& state, const SymbolCase& symbol) {
  const Platform::TBitmap picture = typicalPicture(symbol);
  ReaderOptions options;
  options.formats = {BarcodeFormat::DATA_MATRIX};
  const std::size_t expected = symbol.format == TBarcodeFormat::DATA_MATRIX ? 1 : 0;
  if (readBarcodes(viewOf(picture), options).size() != expected) {
    state.SkipWithError("the picture does not read as expected");
    return;
  }
  for (auto _ : state) {
    const std::vector<Barcode> barcodes = readBarcodes(viewOf(picture), options);
    benchmark::DoNotOptimize(barcodes);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// PDF417 in the same scene, read by readBarcodes (TScanManager::Scan reads it only when asked).
const SymbolCase kPdf417Case{"PDF_417", TBarcodeFormat::PDF_417,
                             "https://tavoli.example/scan?id=42", kPdf417};

void BM_readBarcodes_PDF_417(benchmark::State& state) {
  readTypical(state, kPdf417Case);
}

BENCHMARK(BM_readBarcodes_PDF_417)->Unit(benchmark::kMillisecond);

// One benchmark per format and entry point: BM_TScanManager_Scan_<FORMAT>,
// BM_readBarcodes_<FORMAT>,
// BM_readBarcodes_DataMatrixOnly_<FORMAT>.
const bool kTypicalRegistered = [] {
  for (const SymbolCase& symbol : kCases) {
    benchmark::RegisterBenchmark(("BM_TScanManager_Scan_" + std::string(symbol.name)).c_str(),
                                 scanTypical, symbol)
        ->Unit(benchmark::kMillisecond);
  }
  for (const SymbolCase& symbol : kCases) {
    benchmark::RegisterBenchmark(("BM_readBarcodes_" + std::string(symbol.name)).c_str(),
                                 readTypical, symbol)
        ->Unit(benchmark::kMillisecond);
  }
  for (const SymbolCase& symbol : kCases) {
    benchmark::RegisterBenchmark(
        ("BM_readBarcodes_DataMatrixOnly_" + std::string(symbol.name)).c_str(),
        readTypicalDataMatrixOnly, symbol)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace tavoli
