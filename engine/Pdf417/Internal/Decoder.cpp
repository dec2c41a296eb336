#include "engine/Pdf417/Internal/Decoder.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/Pdf417/Internal/DecodedBitStreamParser.h"
#include "engine/Pdf417/Internal/ErrorCorrection.h"

namespace tavoli::Pdf417::Internal {

std::unique_ptr<TDecoderResult> decodeGrid(const TSymbolGrid& grid, const TDecodeHints* hints) {
  const int total = static_cast<int>(grid.codewords.size());
  const int numEC = 1 << (grid.ecLevel + 1);
  if (grid.ecLevel < 0 || grid.ecLevel > 8 || numEC >= total) {
    return nullptr;
  }
  std::vector<int> codewords = grid.codewords;
  // Two codewords of the correction capacity are kept for checking the repair: a grid read
  // from noise, with most cells erased and the rest wrong, is otherwise "repaired" often.
  constexpr int kReserve = 2;
  const std::optional<int> corrected = correctErrors(codewords, numEC, grid.erasures, kReserve);
  if (!corrected) {
    return nullptr;
  }
  const int length = codewords[0];
  if (length < 1 || length > total - numEC) {
    return nullptr;
  }
  std::unique_ptr<TDecoderResult> result =
      decodeCodewords(std::span<const int>(codewords).first(static_cast<std::size_t>(length)),
                      std::to_string(grid.ecLevel), hints);
  if (result) {
    result->setErrorsCorrected(std::max(0, *corrected - static_cast<int>(grid.erasures.size())));
    result->setErasures(static_cast<int>(grid.erasures.size()));
  }
  return result;
}

}  // namespace tavoli::Pdf417::Internal
