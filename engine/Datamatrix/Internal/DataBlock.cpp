#include "engine/Datamatrix/Internal/DataBlock.h"

#include <cstddef>

#include "engine/Exceptions.h"

namespace tavoli::Datamatrix::Internal {

std::vector<TDataBlock> TDataBlock::getDataBlocks(std::span<const std::uint8_t> rawCodewords,
                                                  const TVersion& version,
                                                  bool checkRoundFromFirstBlock) {
  // Checked before dealing so that a short array is never read past its end.
  if (std::ssize(rawCodewords) != version.totalCodewords()) {
    throw EArgumentException("Arguments error");
  }
  const TVersion::TECBlocks& ecBlocks = version.ecBlocks();
  const int ecCodewords = ecBlocks.ECCodewords();

  std::vector<TDataBlock> result;
  for (const TVersion::TECB& group : ecBlocks.ECBBlocksValue()) {
    for (int i = 0; i < group.count(); ++i) {
      const int numDataCodewords = group.dataCodewords();
      result.emplace_back(
          std::vector<std::uint8_t>(static_cast<std::size_t>(numDataCodewords + ecCodewords)),
          numDataCodewords);
    }
  }
  const int numResultBlocks = static_cast<int>(result.size());
  const int longerBlocksNumDataCodewords = result.front().NumDataCodewords();
  // Only the 144 × 144 size has blocks of two lengths: 8 of 156 data codewords, then 2 of 155.
  const bool specialVersion = version.versionNumber() == 24;
  const int longerBlocks = specialVersion ? 8 : numResultBlocks;

  const auto at = [&](int block, int index) -> std::uint8_t& {
    return result[static_cast<std::size_t>(block)].Fcodewords[static_cast<std::size_t>(index)];
  };
  std::size_t rawCodewordsOffset = 0;
  for (int i = 0; i < longerBlocksNumDataCodewords - 1; ++i) {
    for (int j = 0; j < numResultBlocks; ++j) {
      at(j, i) = rawCodewords[rawCodewordsOffset++];
    }
  }
  for (int j = 0; j < longerBlocks; ++j) {
    at(j, longerBlocksNumDataCodewords - 1) = rawCodewords[rawCodewordsOffset++];
  }
  // The round continues where the data stopped: with 1558 data codewords in 10 blocks the
  // first error-correction codeword belongs to block 8, which holds one data codeword less,
  // so its check codewords start one index earlier.
  const int max = static_cast<int>(result.front().Fcodewords.size());
  for (int i = longerBlocksNumDataCodewords; i < max; ++i) {
    for (int s = 0; s < numResultBlocks; ++s) {
      const int block = specialVersion && !checkRoundFromFirstBlock ? (s + 8) % numResultBlocks : s;
      const int index = specialVersion && block > 7 ? i - 1 : i;
      at(block, index) = rawCodewords[rawCodewordsOffset++];
    }
  }
  if (rawCodewordsOffset != rawCodewords.size()) {
    throw EArgumentException("Arguments error");
  }
  return result;
}

}  // namespace tavoli::Datamatrix::Internal
