// Splits the interleaved codewords of an ECC 200 Data Matrix symbol into its Reed–Solomon
// blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/Datamatrix/Internal/Version.h"

namespace tavoli::Datamatrix::Internal {

// One block: its data codewords followed by its error-correction codewords. A plain value.
class TDataBlock final {
 public:
  TDataBlock(std::vector<std::uint8_t> Acodewords, int ANumDataCodewords)
      : Fcodewords(std::move(Acodewords)), FNumDataCodewords(ANumDataCodewords) {}

  [[nodiscard]] std::vector<std::uint8_t>& codewords() noexcept { return Fcodewords; }

  [[nodiscard]] const std::vector<std::uint8_t>& codewords() const noexcept { return Fcodewords; }

  [[nodiscard]] int NumDataCodewords() const noexcept { return FNumDataCodewords; }

  // The blocks of a symbol in block order. Codewords are dealt to the blocks in turn, data
  // first and error correction after, continuing the round where the data left off (which
  // matters only for the 144 × 144 size, whose last two blocks hold one data codeword less).
  // Throws EArgumentException "Arguments error" when rawCodewords does not hold exactly the
  // version's totalCodewords().
  //
  // With `checkRoundFromFirstBlock`, the error-correction codewords instead start a new round
  // at block 0, the layout libdmtx (dmtxwrite) gives its 144 × 144 symbols; for every other
  // size both layouts are the same.
  [[nodiscard]] static std::vector<TDataBlock> getDataBlocks(
      std::span<const std::uint8_t> rawCodewords, const TVersion& version,
      bool checkRoundFromFirstBlock = false);

 private:
  std::vector<std::uint8_t> Fcodewords;
  int FNumDataCodewords;
};

}  // namespace tavoli::Datamatrix::Internal
