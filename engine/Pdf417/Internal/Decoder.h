// A PDF417 codeword grid to its message: error correction with the grid's erasures, the
// symbol length descriptor checked, then the decoded-stream parser.
#pragma once

#include <memory>

#include "engine/DecodeHints.h"
#include "engine/DecoderResult.h"
#include "engine/Pdf417/Internal/SymbolGrid.h"

namespace tavoli::Pdf417::Internal {

// nullptr when the grid does not correct or its data do not parse. Never throws for bad
// input.
[[nodiscard]] std::unique_ptr<TDecoderResult> decodeGrid(const TSymbolGrid& grid,
                                                         const TDecodeHints* hints);

}  // namespace tavoli::Pdf417::Internal
