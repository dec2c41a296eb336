// From a PDF417 symbol's corrected data codewords to its text: text compaction (four
// sub-modes, latches and shifts), byte compaction (901, 924 and the 913 shift), numeric
// compaction (base 900 to decimal), ECI designators and the Macro PDF417 control block.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "engine/DecodeHints.h"
#include "engine/DecoderResult.h"

namespace tavoli::Pdf417::Internal {

// `codewords` are the data codewords, the symbol length descriptor first. Bytes are read in
// ISO-8859-1 (the symbology's default) until an ECI names another set, or in the caller's
// CHARACTER_SET hint when it gives one. The result carries a TMacroData as Other() when the
// symbol has a control block, `ecLevel` ("0"…"8") and "]L2" as its symbology identifier.
// Returns nullptr for a malformed stream (a reserved codeword, a field cut short, a numeric
// group without its leading 1, a control block that does not parse, or nothing decoded).
// Never throws for bad input.
[[nodiscard]] std::unique_ptr<TDecoderResult> decodeCodewords(std::span<const int> codewords,
                                                              const std::string& ecLevel,
                                                              const TDecodeHints* hints);

}  // namespace tavoli::Pdf417::Internal
