#include "engine/Datamatrix/Internal/Decoder.h"

#include <cstddef>
#include <optional>

#include "engine/Datamatrix/Internal/BitMatrixParser.h"
#include "engine/Datamatrix/Internal/DecodedBitStreamParser.h"

namespace tavoli::Datamatrix::Internal {

TDataMatrixDecoder::TDataMatrixDecoder()
    : rsDecoder(Common::ReedSolomon::TGenericGF::Gf256Base1()) {}

std::unique_ptr<TDecoderResult> TDataMatrixDecoder::decode(
    const std::vector<std::vector<bool>>& image) {
  std::optional<Common::TBitMatrix> bits = Common::squareBitMatrix(image);
  if (!bits) {
    return nullptr;
  }
  return decode(*bits);
}

std::unique_ptr<TDecoderResult> TDataMatrixDecoder::decode(const Common::TBitMatrix& bits) {
  TBitMatrixParser parser(bits);
  const TVersion* version = parser.Version();
  if (version == nullptr) {
    return nullptr;
  }
  const std::optional<std::vector<std::uint8_t>> codewords = parser.readCodewords();
  if (!codewords) {
    return nullptr;
  }
  std::vector<TDataBlock> dataBlocks = TDataBlock::getDataBlocks(*codewords, *version);
  std::vector<std::uint8_t> resultBytes;
  if (!correctBlocks(dataBlocks, resultBytes)) {
    // ISO/IEC 16022 deals the check codewords of the 144 × 144 size on from block 8, where
    // the data round stopped; libdmtx starts them again at block 0. A symbol of the other
    // layout fails in nearly every block, so it is tried only when the standard one fails.
    if (version->versionNumber() != 24) {
      return nullptr;
    }
    dataBlocks = TDataBlock::getDataBlocks(*codewords, *version, true);
    if (!correctBlocks(dataBlocks, resultBytes)) {
      return nullptr;
    }
  }
  return TDecodedBitStreamParser::decode(resultBytes);
}

bool TDataMatrixDecoder::correctBlocks(std::vector<TDataBlock>& dataBlocks,
                                       std::vector<std::uint8_t>& resultBytes) {
  std::size_t totalBytes = 0;
  for (const TDataBlock& dataBlock : dataBlocks) {
    totalBytes += static_cast<std::size_t>(dataBlock.NumDataCodewords());
  }
  resultBytes.assign(totalBytes, 0);
  // Data codewords were dealt to the blocks in turn, so block j's i-th one was i·n + j-th.
  const std::size_t dataBlocksCount = dataBlocks.size();
  for (std::size_t j = 0; j < dataBlocksCount; ++j) {
    std::vector<std::uint8_t>& codewordBytes = dataBlocks[j].codewords();
    const int numDataCodewords = dataBlocks[j].NumDataCodewords();
    if (!correctErrors(codewordBytes, numDataCodewords)) {
      return false;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(numDataCodewords); ++i) {
      resultBytes[i * dataBlocksCount + j] = codewordBytes[i];
    }
  }
  return true;
}

bool TDataMatrixDecoder::correctErrors(std::span<std::uint8_t> codewordBytes,
                                       int numDataCodewords) {
  return Common::ReedSolomon::correctByteBlock(rsDecoder, FcodewordInts, codewordBytes,
                                               numDataCodewords);
}

}  // namespace tavoli::Datamatrix::Internal
