// The prime field GF(929) of PDF417's error correction, with 3 as its primitive element.
#pragma once

#include <array>
#include <cstddef>

namespace tavoli::Pdf417::Internal {

class TModulusGF final {
 public:
  static constexpr int kModulus = 929;
  static constexpr int kOrder = kModulus - 1;

  constexpr TModulusGF() noexcept {
    int x = 1;
    for (int i = 0; i < kOrder; ++i) {
      FExp[index(i)] = x;
      FLog[index(x)] = i;
      x = x * 3 % kModulus;
    }
  }

  [[nodiscard]] static constexpr int add(int a, int b) noexcept { return (a + b) % kModulus; }

  [[nodiscard]] static constexpr int subtract(int a, int b) noexcept {
    return (a - b + kModulus) % kModulus;
  }

  [[nodiscard]] static constexpr int multiply(int a, int b) noexcept { return a * b % kModulus; }

  // 3^e for any e >= 0.
  [[nodiscard]] constexpr int exp(int e) const noexcept { return FExp[index(e % kOrder)]; }

  // a must not be 0.
  [[nodiscard]] constexpr int log(int a) const noexcept { return FLog[index(a)]; }

  // a must not be 0.
  [[nodiscard]] constexpr int inverse(int a) const noexcept {
    return FExp[index((kOrder - FLog[index(a)]) % kOrder)];
  }

 private:
  static constexpr std::size_t index(int i) noexcept { return static_cast<std::size_t>(i); }

  std::array<int, kOrder> FExp{};
  std::array<int, kModulus> FLog{};
};

}  // namespace tavoli::Pdf417::Internal
