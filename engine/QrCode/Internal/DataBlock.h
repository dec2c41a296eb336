// Splits a QR symbol's interleaved codewords into its error-correction blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/QrCode/Internal/Version.h"

namespace tavoli::QrCode::Internal {

// One block: its data codewords followed by its error-correction codewords.
class TDataBlock final {
 public:
  TDataBlock(std::vector<std::uint8_t> codewords, int numDataCodewords)
      : Fcodewords(std::move(codewords)), FnumDataCodewords(numDataCodewords) {}

  [[nodiscard]] std::vector<std::uint8_t>& codewords() noexcept { return Fcodewords; }

  [[nodiscard]] const std::vector<std::uint8_t>& codewords() const noexcept { return Fcodewords; }

  [[nodiscard]] int numDataCodewords() const noexcept { return FnumDataCodewords; }

  // The blocks of a symbol in block order, de-interleaved from `rawCodewords` (ISO/IEC 18004
  // §7.6). Throws EArgumentException "Invalid arguments" when the count differs from the
  // version's TotalCodewords.
  [[nodiscard]] static std::vector<TDataBlock> getDataBlocks(
      std::span<const std::uint8_t> rawCodewords, const TVersion& version,
      const TErrorCorrectionLevel& ecLevel);

 private:
  std::vector<std::uint8_t> Fcodewords;
  int FnumDataCodewords;
};

}  // namespace tavoli::QrCode::Internal
