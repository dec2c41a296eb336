// Row decoding of each linear reader on a typical row: the symbol drawn four pixels a module,
// some bars a pixel wider (ink spread), as a scan line of a 640-pixel-wide photo would give it, and
// a row of text-like noise that holds no symbol (what most scanned rows are).
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>

#include "engine/Common/BitArray.h"
#include "engine/OneD/Code128Reader.h"
#include "engine/OneD/Code39Reader.h"
#include "engine/OneD/Code93Reader.h"
#include "engine/OneD/EAN13Reader.h"
#include "engine/OneD/EAN8Reader.h"
#include "engine/OneD/ITFReader.h"
#include "engine/OneD/UPCAReader.h"
#include "engine/OneD/UPCEReader.h"

namespace {

using tavoli::Common::TBitArray;

constexpr int kRowWidth = 640;
constexpr int kModule = 4;

// Modules of a hex row dump (zint --dump), four a digit.
std::string modulesFromHex(std::string_view hex) {
  std::string modules;
  for (const char c : hex) {
    int value = 0;
    if (c >= '0' && c <= '9') {
      value = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      value = c - 'A' + 10;
    } else {
      continue;
    }
    for (int bit = 3; bit >= 0; --bit) {
      modules.push_back(((value >> bit) & 1) != 0 ? '1' : '0');
    }
  }
  return modules;
}

// The symbol centred in a 640-pixel row; about half the bars grow by one pixel (fixed seed).
TBitArray symbolRow(std::string_view hex) {
  const std::string modules = modulesFromHex(hex);
  TBitArray row(kRowWidth);
  std::mt19937 random(7);
  int x = (kRowWidth - static_cast<int>(modules.size()) * kModule) / 2;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    const int jitter = static_cast<int>(random() % 2);
    const int width = kModule + (modules[i] == '1' ? jitter : 0);
    if (modules[i] == '1' && width > 0) {
      row.setRange(x, x + width);
    }
    x += kModule;
  }
  return row;
}

// Runs of 1 to 6 pixels in random colours: no symbol.
TBitArray noiseRow() {
  TBitArray row(kRowWidth);
  std::mt19937 random(11);
  bool dark = false;
  for (int x = 0; x < kRowWidth;) {
    const int run = 1 + static_cast<int>(random() % 6);
    const int end = std::min(kRowWidth, x + run);
    if (dark) {
      row.setRange(x, end);
    }
    dark = !dark;
    x = end;
  }
  return row;
}

template <typename Reader>
void decodeRowBench(benchmark::State& state, Reader& reader, TBitArray row,
                    std::string_view expected) {
  {
    const auto result = reader.decodeRow(0, row, nullptr);
    const bool ok =
        expected.empty() ? result == nullptr : result != nullptr && result->text() == expected;
    if (!ok) {
      state.SkipWithError("wrong decode result");
      return;
    }
  }
  for (auto _ : state) {
    auto result = reader.decodeRow(0, row, nullptr);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TCode128Reader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TCode128Reader reader;
  decodeRowBench(state, reader, symbolRow("D3 96 72 2C 71 6C 29 BD A7 96 3A C"), "1234567890");
}

void BM_TCode39Reader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TCode39Reader reader(false, false);
  decodeRowBench(state, reader, symbolRow("96 D6 A5 AD 2D B4 A9 6D"), "ABC");
}

void BM_TCode93Reader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TCode93Reader reader;
  decodeRowBench(state, reader, symbolRow("AF 69 B2 5A CD 34 2A 85 76 91 57 A"), "TEST93");
}

void BM_TITFReader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TITFReader reader;
  decodeRowBench(state, reader, symbolRow("AE 8A E3 BA 28 E8 E2 BA"), "123456");
}

void BM_TEAN13Reader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TEAN13Reader reader;
  decodeRowBench(state, reader, symbolRow("A3 59 9B 7A 8D CA A8 44 91 D3 97 2A"), "5012345678900");
}

void BM_TEAN8Reader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TEAN8Reader reader;
  decodeRowBench(state, reader, symbolRow("A2 D7 BD 6E A9 DC A2 5C A"), "96385074");
}

void BM_TUPCAReader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TUPCAReader reader;
  decodeRowBench(state, reader, symbolRow("A3 4C 93 7A 8D 8A A8 44 91 D3 94 EA"), "012345678905");
}

void BM_TUPCEReader_decodeRow(benchmark::State& state) {
  tavoli::OneD::TUPCEReader reader;
  decodeRowBench(state, reader, symbolRow("AC C9 BD 3A E5 7A A"), "01234565");
}

// The five-digit add-on after the main symbol.
void BM_TEAN13Reader_decodeRowWithAddOn(benchmark::State& state) {
  tavoli::OneD::TEAN13Reader reader;
  decodeRowBench(state, reader,
                 symbolRow("A3 59 9B 7A 8D CA A8 44 91 D3 97 2A 02 D8 A6 53 6B D4 E8"),
                 "5012345678900");
}

// Rows without a symbol, the common case of a scan.
void BM_TCode128Reader_decodeRowNoSymbol(benchmark::State& state) {
  tavoli::OneD::TCode128Reader reader;
  decodeRowBench(state, reader, noiseRow(), "");
}

void BM_TCode39Reader_decodeRowNoSymbol(benchmark::State& state) {
  tavoli::OneD::TCode39Reader reader(false, false);
  decodeRowBench(state, reader, noiseRow(), "");
}

void BM_TEAN13Reader_decodeRowNoSymbol(benchmark::State& state) {
  tavoli::OneD::TEAN13Reader reader;
  decodeRowBench(state, reader, noiseRow(), "");
}

void BM_TITFReader_decodeRowNoSymbol(benchmark::State& state) {
  tavoli::OneD::TITFReader reader;
  decodeRowBench(state, reader, noiseRow(), "");
}

}  // namespace

BENCHMARK(BM_TCode128Reader_decodeRow);
BENCHMARK(BM_TCode39Reader_decodeRow);
BENCHMARK(BM_TCode93Reader_decodeRow);
BENCHMARK(BM_TITFReader_decodeRow);
BENCHMARK(BM_TEAN13Reader_decodeRow);
BENCHMARK(BM_TEAN8Reader_decodeRow);
BENCHMARK(BM_TUPCAReader_decodeRow);
BENCHMARK(BM_TUPCEReader_decodeRow);
BENCHMARK(BM_TEAN13Reader_decodeRowWithAddOn);
BENCHMARK(BM_TCode128Reader_decodeRowNoSymbol);
BENCHMARK(BM_TCode39Reader_decodeRowNoSymbol);
BENCHMARK(BM_TEAN13Reader_decodeRowNoSymbol);
BENCHMARK(BM_TITFReader_decodeRowNoSymbol);
