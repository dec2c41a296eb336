// Greyscale conversion and binarization: the per-pixel stages in front of every reader.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Common/BitArray.h"
#include "engine/Common/BitMatrix.h"
#include "engine/HybridBinarizer.h"
#include "engine/Platform/Bitmap.h"
#include "engine/RGBLuminanceSource.h"

namespace tavoli {
namespace {

constexpr int kModule = 4;   // pixels per module of the synthetic symbol
constexpr int kMargin = 24;  // pixels kept clear of the symbol's edge when checking

// A photo-like picture: a lit, noisy, gently patterned background with large flat areas, and a
// square symbol of random 4-pixel modules. The symbol starts on the 8-pixel block grid, so every
// block inside it sees only modules and its result is known exactly.
struct TPicture {
  Platform::TBitmap bitmap;
  int symbolLeft = 0;
  int symbolTop = 0;
  int symbolSide = 0;
  std::vector<bool> dark;  // per module, row after row

  [[nodiscard]] bool isDark(int x, int y) const {
    const int modulesPerSide = symbolSide / kModule;
    const int mx = (x - symbolLeft) / kModule;
    const int my = (y - symbolTop) / kModule;
    return dark[static_cast<std::size_t>(my * modulesPerSide + mx)];
  }
};

TPicture makePicture(int width, int height) {
  std::mt19937 random(20240607);
  TPicture picture{Platform::TBitmap(width, height), 0, 0, 0, {}};
  picture.symbolSide = (std::min(width, height) / 2) / 8 * 8;
  picture.symbolLeft = (width / 3) / 8 * 8;
  picture.symbolTop = (height / 4) / 8 * 8;
  const int modulesPerSide = picture.symbolSide / kModule;
  picture.dark.resize(static_cast<std::size_t>(modulesPerSide) *
                      static_cast<std::size_t>(modulesPerSide));
  for (auto&& module : picture.dark) {
    module = random() % 2 == 0;
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = picture.bitmap.ScanLine(y).data();
    for (int x = 0; x < width; ++x) {
      const bool inSymbol = x >= picture.symbolLeft &&
                            x < picture.symbolLeft + picture.symbolSide && y >= picture.symbolTop &&
                            y < picture.symbolTop + picture.symbolSide;
      // Light from the top left; broad bands stand in for the objects of a photo.
      const int light = 40 * (width - x + height - y) / (width + height);
      int base = 110 + light + ((x / 300 + y / 200) % 3) * 25;
      if (inSymbol) {
        base = picture.isDark(x, y) ? 40 + light / 4 : 190 + light / 4;
      }
      const auto noise = static_cast<std::uint32_t>(random());
      for (int channel = 0; channel < 3; ++channel) {
        const int jitter = static_cast<int>((noise >> (8 * channel)) % 13) - 6;
        line[3 * x + channel] = static_cast<std::uint8_t>(std::clamp(base + jitter, 0, 255));
      }
    }
  }
  return picture;
}

// True iff every bit well inside the symbol matches its module.
bool symbolMatches(const TPicture& picture, const Common::TBitMatrix& matrix) {
  const int first = kMargin;
  const int last = picture.symbolSide - kMargin;
  for (int y = picture.symbolTop + first; y < picture.symbolTop + last; ++y) {
    for (int x = picture.symbolLeft + first; x < picture.symbolLeft + last; ++x) {
      if (matrix.getBit(x, y) != picture.isDark(x, y)) {
        return false;
      }
    }
  }
  return true;
}

// The 14-bit weighting written out per pixel, for one check outside the timed loop.
bool luminancesMatch(const Platform::TBitmap& bitmap, const TLuminanceSource& source) {
  const auto matrix = source.Matrix();
  for (int y = 0; y < bitmap.Height(); ++y) {
    const auto line = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      const auto i = static_cast<std::size_t>(3 * x);
      const std::uint32_t expected =
          (1181u * line[i] + 11721u * line[i + 1] + 3482u * line[i + 2]) >> 14;
      if (matrix[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Width()) +
                 static_cast<std::size_t>(x)] != expected) {
        return false;
      }
    }
  }
  return true;
}

void setPixelsProcessed(benchmark::State& state, int width, int height) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * width * height);
}

void BM_TRGBLuminanceSource_CreateFromBitmap(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  const TPicture picture = makePicture(width, height);
  if (!luminancesMatch(picture.bitmap, *TRGBLuminanceSource::CreateFromBitmap(picture.bitmap))) {
    state.SkipWithError("luminances differ from the weighted sum");
    return;
  }
  for (auto _ : state) {
    const auto source = TRGBLuminanceSource::CreateFromBitmap(picture.bitmap);
    benchmark::DoNotOptimize(source->Matrix().data());
  }
  setPixelsProcessed(state, width, height);
}

void BM_THybridBinarizer_BlackMatrix(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  const auto height = static_cast<int>(state.range(1));
  const TPicture picture = makePicture(width, height);
  THybridBinarizer binarizer(TRGBLuminanceSource::CreateFromBitmap(picture.bitmap));
  const auto first = binarizer.BlackMatrix();
  if (!first || !symbolMatches(picture, *first)) {
    state.SkipWithError("symbol modules binarized wrongly");
    return;
  }
  for (auto _ : state) {
    const auto matrix = binarizer.BlackMatrix();
    benchmark::DoNotOptimize(matrix->bits().data());
  }
  setPixelsProcessed(state, width, height);
}

void BM_LuminanceAndHybrid_4000x3000(benchmark::State& state) {
  const TPicture picture = makePicture(4000, 3000);
  {
    THybridBinarizer binarizer(TRGBLuminanceSource::CreateFromBitmap(picture.bitmap));
    const auto matrix = binarizer.BlackMatrix();
    if (!matrix || !symbolMatches(picture, *matrix)) {
      state.SkipWithError("symbol modules binarized wrongly");
      return;
    }
  }
  for (auto _ : state) {
    THybridBinarizer binarizer(TRGBLuminanceSource::CreateFromBitmap(picture.bitmap));
    const auto matrix = binarizer.BlackMatrix();
    benchmark::DoNotOptimize(matrix->bits().data());
  }
  setPixelsProcessed(state, 4000, 3000);
}

// One barcode-like row: bars of 1 to 4 units of 3 pixels, dark 40 ± 8, light 210 ± 8. Every
// dark pixel sharpens well below the black point and every light one well above it, so the
// expected bits are the dark pixels except the two row ends.
void BM_TGlobalHistogramBinarizer_GetBlackRow(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  std::mt19937 random(99);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
  int expected = 0;
  bool dark = true;
  for (int x = 0; x < width;) {
    const int run = 3 * (1 + static_cast<int>(random() % 4));
    for (int i = 0; i < run && x < width; ++i, ++x) {
      const int jitter = static_cast<int>(random() % 17) - 8;
      row[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>((dark ? 40 : 210) + jitter);
      if (dark && x > 0 && x < width - 1) {
        ++expected;
      }
    }
    dark = !dark;
  }
  THybridBinarizer binarizer(
      std::make_shared<TRGBLuminanceSource>(row, width, 1, TBitmapFormat::Gray8));
  Common::TBitArray bits;
  int count = 0;
  if (binarizer.GetBlackRow(0, bits)) {
    for (int x = bits.getNextSet(0); x < bits.Size(); x = bits.getNextSet(x + 1)) {
      ++count;
    }
  }
  if (count != expected) {
    state.SkipWithError("black row differs from the dark bars");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(binarizer.GetBlackRow(0, bits));
    benchmark::DoNotOptimize(bits.Bits().data());
  }
  setPixelsProcessed(state, width, 1);
}

BENCHMARK(BM_TRGBLuminanceSource_CreateFromBitmap)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_THybridBinarizer_BlackMatrix)
    ->Args({640, 480})
    ->Args({1920, 1080})
    ->Args({4000, 3000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuminanceAndHybrid_4000x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TGlobalHistogramBinarizer_GetBlackRow)->Arg(640)->Arg(4000);

}  // namespace
}  // namespace tavoli
