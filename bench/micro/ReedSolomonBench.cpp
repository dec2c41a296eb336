// Correction of one full-length QR block: 255 codewords, 32 of them for error correction, so up
// to 16 errors are corrected.
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Common/ReedSolomon/GenericGF.h"
#include "engine/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "tests/support/ReedSolomonEncoder.h"

namespace {

using tavoli::Common::ReedSolomon::TGenericGF;
using tavoli::Common::ReedSolomon::TReedSolomonDecoder;

constexpr int kLength = 255;
constexpr int kTwoS = 32;

// A random message of kLength − kTwoS codewords with its check codewords.
std::vector<int> makeCodeword(const TGenericGF& field) {
  std::mt19937 rng(42);
  std::vector<int> message(kLength - kTwoS);
  for (int& c : message) {
    c = static_cast<int>(rng() % 256);
  }
  return tavoli::test::TReedSolomonEncoder(field).encode(message, kTwoS);
}

void BM_TReedSolomonDecoder_decode(benchmark::State& state) {
  const TGenericGF& field = TGenericGF::Gf256Base0();
  const TReedSolomonDecoder decoder(field);
  const std::vector<int> codeword = makeCodeword(field);
  std::vector<int> received = codeword;
  // 7 is prime to 255, so the positions are distinct; the errors are non-zero.
  const auto errors = static_cast<int>(state.range(0));
  for (int i = 0; i < errors; ++i) {
    received[static_cast<std::size_t>(7 * i % kLength)] ^= 1 + 37 * i % 255;
  }

  std::vector<int> block = received;
  if (std::ssize(codeword) != kLength || !decoder.decode(block, kTwoS) || block != codeword) {
    state.SkipWithError("the block was not corrected");
    return;
  }
  for (auto _ : state) {
    block = received;
    bool corrected = decoder.decode(block, kTwoS);
    benchmark::DoNotOptimize(corrected);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TReedSolomonDecoder_decode)->Arg(0)->Arg(8)->Arg(16);

}  // namespace
