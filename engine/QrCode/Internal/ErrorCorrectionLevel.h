// The four QR error-correction levels.
#pragma once

#include <string>
#include <string_view>

namespace tavoli::QrCode::Internal {

// One of four shared, immutable instances (L, M, Q, H); compare them by address or ordinal.
class TErrorCorrectionLevel final {
 public:
  TErrorCorrectionLevel(const TErrorCorrectionLevel&) = delete;
  TErrorCorrectionLevel& operator=(const TErrorCorrectionLevel&) = delete;

  [[nodiscard]] static const TErrorCorrectionLevel& L() noexcept;
  [[nodiscard]] static const TErrorCorrectionLevel& M() noexcept;
  [[nodiscard]] static const TErrorCorrectionLevel& Q() noexcept;
  [[nodiscard]] static const TErrorCorrectionLevel& H() noexcept;

  // The level whose two format-information bits are `bits` (0 = M, 1 = L, 2 = H, 3 = Q).
  // Throws EArgumentException "Invalid argument" outside 0–3.
  [[nodiscard]] static const TErrorCorrectionLevel& forBits(int bits);

  [[nodiscard]] int Bits() const noexcept { return Fbits; }

  [[nodiscard]] std::string_view Name() const noexcept { return Fname; }

  // 0–3 in the order L, M, Q, H: the index of the per-level tables.
  [[nodiscard]] int ordinal() const noexcept { return Fordinal; }

  [[nodiscard]] std::string ToString() const { return std::string(Fname); }

 private:
  constexpr TErrorCorrectionLevel(int ordinal, int bits, std::string_view name) noexcept
      : Fbits(bits), Fname(name), Fordinal(ordinal) {}

  friend struct TErrorCorrectionLevelTable;

  int Fbits;
  std::string_view Fname;
  int Fordinal;
};

}  // namespace tavoli::QrCode::Internal
