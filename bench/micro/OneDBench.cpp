// Row decoding of each linear reader on a typical row: the symbol drawn four pixels a module,
// some bars a pixel wider (ink spread), as a scan line of a 640-pixel-wide photo would give it, and
// a row of text-like noise that holds no symbol (what most scanned rows are). Then whole pictures
// of 1600 x 1200: every symbol read with TOneDSymbolReader::readAll against the first one read
// with TOneDReader::decode, on a picture holding one symbol and on one holding none.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/BinaryBitmap.h"
#include "engine/Common/BitArray.h"
#include "engine/HybridBinarizer.h"
#include "engine/OneD/Code128Reader.h"
#include "engine/OneD/Code39Reader.h"
#include "engine/OneD/Code93Reader.h"
#include "engine/OneD/EAN13Reader.h"
#include "engine/OneD/EAN8Reader.h"
#include "engine/OneD/ITFReader.h"
#include "engine/OneD/OneDSymbolReader.h"
#include "engine/OneD/UPCAReader.h"
#include "engine/OneD/UPCEReader.h"
#include "engine/Platform/Bitmap.h"
#include "engine/RGBLuminanceSource.h"
#include "engine/Scan/ReadAreas.h"
#include "tests/support/LinearSymbols.h"

namespace {

using tavoli::Common::TBitArray;

constexpr int kRowWidth = 640;
constexpr int kModule = 4;

// The symbol centred in a 640-pixel row; about half the bars grow by one pixel (fixed seed).
TBitArray symbolRow(std::string_view hex) {
  const std::string modules = tavoli::test::modulesFromHex(hex);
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

// The five-digit add-on after the main symbol.
void BM_TEAN13Reader_decodeRowWithAddOn(benchmark::State& state) {
  tavoli::OneD::TEAN13Reader reader;
  decodeRowBench(state, reader,
                 symbolRow("A3 59 9B 7A 8D CA A8 44 91 D3 97 2A 02 D8 A6 53 6B D4 E8"),
                 "5012345678900");
}

// Each reader with a typical symbol of its format, for the row and the picture benchmarks.
struct PictureCase {
  const char* name;
  std::function<std::unique_ptr<tavoli::OneD::TOneDReader>()> make;
  std::string_view hex;
  std::string_view text;
  bool timedOnNoise;  // also timed on a row of noise (the formats a scan tries first)
};

const std::array<PictureCase, 8> kPictureCases{{
    {"Code128", [] { return std::make_unique<tavoli::OneD::TCode128Reader>(); },
     "D3 96 72 2C 71 6C 29 BD A7 96 3A C", "1234567890", true},
    {"Code39", [] { return std::make_unique<tavoli::OneD::TCode39Reader>(false, false); },
     "96 D6 A5 AD 2D B4 A9 6D", "ABC", true},
    {"Code93", [] { return std::make_unique<tavoli::OneD::TCode93Reader>(); },
     "AF 69 B2 5A CD 34 2A 85 76 91 57 A", "TEST93", false},
    {"ITF", [] { return std::make_unique<tavoli::OneD::TITFReader>(); }, "AE 8A E3 BA 28 E8 E2 BA",
     "123456", true},
    {"EAN13", [] { return std::make_unique<tavoli::OneD::TEAN13Reader>(); },
     "A3 59 9B 7A 8D CA A8 44 91 D3 97 2A", "5012345678900", true},
    {"EAN8", [] { return std::make_unique<tavoli::OneD::TEAN8Reader>(); },
     "A2 D7 BD 6E A9 DC A2 5C A", "96385074", false},
    {"UPCA", [] { return std::make_unique<tavoli::OneD::TUPCAReader>(); },
     "A3 4C 93 7A 8D 8A A8 44 91 D3 94 EA", "012345678905", false},
    {"UPCE", [] { return std::make_unique<tavoli::OneD::TUPCEReader>(); }, "AC C9 BD 3A E5 7A A",
     "01234565", false},
}};

constexpr int kPictureWidth = 1600;
constexpr int kPictureHeight = 1200;

// Text-like noise (runs of 1 to 6 pixels, a new pattern every 8 rows); with `hex`, that symbol
// four pixels a module and 300 rows high in the middle of a white band across the picture (ITF
// gives up on a row whose first start-like pattern lacks its quiet zone, as noise to the left
// would make it).
tavoli::Platform::TBitmap picture(std::string_view hex) {
  tavoli::Platform::TBitmap bitmap(kPictureWidth, kPictureHeight);
  std::mt19937 random(13);
  std::vector<std::uint8_t> band(kPictureWidth);
  for (int y = 0; y < kPictureHeight; ++y) {
    if (y % 8 == 0) {
      bool dark = false;
      for (int x = 0; x < kPictureWidth;) {
        const int end = std::min(kPictureWidth, x + 1 + static_cast<int>(random() % 6));
        std::fill(band.begin() + x, band.begin() + end, dark ? 0 : 255);
        dark = !dark;
        x = end;
      }
    }
    auto line = bitmap.ScanLine(y);
    for (int x = 0; x < kPictureWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        line[static_cast<std::size_t>(x * 3 + c)] = band[static_cast<std::size_t>(x)];
      }
    }
  }
  if (hex.empty()) {
    return bitmap;
  }
  const std::string modules = tavoli::test::modulesFromHex(hex);
  const int length = static_cast<int>(modules.size()) * kModule;
  const int left = (kPictureWidth - length) / 2;
  const int top = (kPictureHeight - 300) / 2;
  for (int y = top - 40; y < top + 340; ++y) {
    auto line = bitmap.ScanLine(y);
    for (int x = 0; x < kPictureWidth; ++x) {
      const int module = (x - left) / kModule;
      const bool bar = x >= left && y >= top && y < top + 300 &&
                       module < static_cast<int>(modules.size()) &&
                       modules[static_cast<std::size_t>(module)] == '1';
      for (int c = 0; c < 3; ++c) {
        line[static_cast<std::size_t>(x * 3 + c)] = bar ? 0 : 255;
      }
    }
  }
  return bitmap;
}

// The bitmap is made and its rows binarized once, outside the timed loop (a scan binarizes each
// row once for all its readers): what is timed is the readers' own work.
std::unique_ptr<tavoli::TBinaryBitmap> warmBitmap(const tavoli::Platform::TBitmap& bitmap) {
  auto image = std::make_unique<tavoli::TBinaryBitmap>(std::make_unique<tavoli::THybridBinarizer>(
      tavoli::TRGBLuminanceSource::CreateFromBitmap(bitmap)));
  tavoli::Common::TBitArray row(image->Width());
  for (int y = 0; y < image->Height(); ++y) {
    (void)image->getBlackRow(y, row);
  }
  return image;
}

// Arguments: the reader (index into kPictureCases), and 1 for a picture with its symbol.
void BM_TOneDReader_decode(benchmark::State& state) {
  const PictureCase& c = kPictureCases[static_cast<std::size_t>(state.range(0))];
  const bool withSymbol = state.range(1) != 0;
  const auto image = warmBitmap(picture(withSymbol ? c.hex : std::string_view{}));
  const auto reader = c.make();
  state.SetLabel(c.name);
  {
    const auto result = reader->decode(*image, nullptr);
    if (withSymbol ? result == nullptr || result->text() != c.text : result != nullptr) {
      state.SkipWithError("wrong decode result");
      return;
    }
  }
  for (auto _ : state) {
    auto result = reader->decode(*image, nullptr);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_TOneDSymbolReader_readAll(benchmark::State& state) {
  const PictureCase& c = kPictureCases[static_cast<std::size_t>(state.range(0))];
  const bool withSymbol = state.range(1) != 0;
  const auto image = warmBitmap(picture(withSymbol ? c.hex : std::string_view{}));
  tavoli::OneD::TOneDSymbolReader reader(c.make());
  const tavoli::Scan::TReadAreas done;
  state.SetLabel(c.name);
  {
    const auto found = reader.readAll(*image, nullptr, done, 0);
    const bool ok =
        withSymbol ? found.size() == 1 && found[0].result->text() == c.text : found.empty();
    if (!ok) {
      state.SkipWithError("wrong readAll result");
      return;
    }
  }
  for (auto _ : state) {
    auto found = reader.readAll(*image, nullptr, done, 0);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations());
}

// One row benchmark per reader, BM_T<name>Reader_decodeRow, and on a row of noise (no symbol, the
// common case of a scan) BM_T<name>Reader_decodeRowNoSymbol for the readers marked so.
const bool kRowBenchmarksRegistered = [] {
  for (const PictureCase& c : kPictureCases) {
    const std::string name = "BM_T" + std::string(c.name) + "Reader_decodeRow";
    benchmark::RegisterBenchmark(name.c_str(), [&c](benchmark::State& state) {
      const auto reader = c.make();
      decodeRowBench(state, *reader, symbolRow(c.hex), c.text);
    });
    if (c.timedOnNoise) {
      benchmark::RegisterBenchmark((name + "NoSymbol").c_str(), [&c](benchmark::State& state) {
        const auto reader = c.make();
        decodeRowBench(state, *reader, noiseRow(), "");
      });
    }
  }
  return true;
}();

void pictureArgs(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < static_cast<int>(kPictureCases.size()); ++i) {
    b->Args({i, 1})->Args({i, 0});
  }
  b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_TOneDReader_decode)->Apply(pictureArgs);
BENCHMARK(BM_TOneDSymbolReader_readAll)->Apply(pictureArgs);
BENCHMARK(BM_TEAN13Reader_decodeRowWithAddOn);
