#include "engine/QrCode/Internal/DataBlock.h"

#include <cstddef>

#include "engine/Exceptions.h"

namespace tavoli::QrCode::Internal {

std::vector<TDataBlock> TDataBlock::getDataBlocks(std::span<const std::uint8_t> rawCodewords,
                                                  const TVersion& version,
                                                  const TErrorCorrectionLevel& ecLevel) {
  if (static_cast<long long>(rawCodewords.size()) != version.TotalCodewords()) {
    throw EArgumentException("Invalid arguments");
  }
  const TVersion::TECBlocks& ecBlocks = version.getECBlocksForLevel(ecLevel);
  const int ecCodewords = ecBlocks.ecCodewordsPerBlock();
  std::vector<TDataBlock> result;
  result.reserve(static_cast<std::size_t>(ecBlocks.NumBlocks()));
  for (const TVersion::TECB& ecBlock : ecBlocks.getECBlocks()) {
    for (int i = 0; i < ecBlock.count; ++i) {
      result.emplace_back(
          std::vector<std::uint8_t>(static_cast<std::size_t>(ecBlock.dataCodewords + ecCodewords)),
          ecBlock.dataCodewords);
    }
  }
  const std::size_t numBlocks = result.size();
  // The first group's blocks are the shorter ones; any second group's hold one more data
  // codeword each. longerBlocksStartAt is the number of shorter blocks.
  const std::size_t shorterBlocksTotalCodewords = result.front().codewords().size();
  std::size_t longerBlocksStartAt = 0;
  while (longerBlocksStartAt < numBlocks &&
         result[longerBlocksStartAt].codewords().size() == shorterBlocksTotalCodewords) {
    ++longerBlocksStartAt;
  }
  const std::size_t shorterBlocksNumDataCodewords =
      shorterBlocksTotalCodewords - static_cast<std::size_t>(ecCodewords);

  // Data codewords go round the blocks one at a time; the extra data codeword of the longer
  // blocks follows; then the error-correction codewords go round the same way.
  std::size_t rawCodewordsOffset = 0;
  for (std::size_t i = 0; i < shorterBlocksNumDataCodewords; ++i) {
    for (std::size_t j = 0; j < numBlocks; ++j) {
      result[j].codewords()[i] = rawCodewords[rawCodewordsOffset++];
    }
  }
  for (std::size_t j = longerBlocksStartAt; j < numBlocks; ++j) {
    result[j].codewords()[shorterBlocksNumDataCodewords] = rawCodewords[rawCodewordsOffset++];
  }
  for (std::size_t i = shorterBlocksNumDataCodewords; i < shorterBlocksTotalCodewords; ++i) {
    for (std::size_t j = 0; j < numBlocks; ++j) {
      const std::size_t iOffset = j < longerBlocksStartAt ? i : i + 1;
      result[j].codewords()[iOffset] = rawCodewords[rawCodewordsOffset++];
    }
  }
  return result;
}

}  // namespace tavoli::QrCode::Internal
