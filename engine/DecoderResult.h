// What the QR and Data Matrix decoders hand back: the decoded text with the codewords it came
// from and what the readers turn into result metadata.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ByteSegments.h"

namespace tavoli {

// Base of the decoder-specific data a decoder may attach to its result (the QR decoder's
// mirror information). Readers that know the decoder find their type with dynamic_cast.
class TDecoderResultOther {
 public:
  virtual ~TDecoderResultOther() = default;

 protected:
  TDecoderResultOther() = default;
  TDecoderResultOther(const TDecoderResultOther&) = default;
  TDecoderResultOther& operator=(const TDecoderResultOther&) = default;
};

// Owned by the caller of the decoder (std::unique_ptr<TDecoderResult>), which copies what it
// needs into a TReadResult. The byte-segment list is shared with the result metadata that
// carries it on; `Other` is owned. Move-only. Not thread-safe.
class TDecoderResult final {
 public:
  // Structured-append numbers −1 (absent). `byteSegments` may be nullptr (no byte segments),
  // `ecLevel` empty (no level). Throws EArgumentException
  // "Text or rawbytes cannot be nil or empty" when both rawBytes and text are empty.
  TDecoderResult(std::vector<std::uint8_t> rawBytes, std::string text,
                 std::shared_ptr<const TByteSegments> byteSegments, std::string ecLevel);
  TDecoderResult(std::vector<std::uint8_t> rawBytes, std::string text,
                 std::shared_ptr<const TByteSegments> byteSegments, std::string ecLevel,
                 int saSequence, int saParity);

  [[nodiscard]] const std::vector<std::uint8_t>& RawBytes() const noexcept { return FRawBytes; }

  // UTF-8.
  [[nodiscard]] const std::string& Text() const noexcept { return FText; }

  // The raw bytes of the byte-mode (QR) or Base 256 (Data Matrix) segments in symbol order;
  // nullptr when there were none.
  [[nodiscard]] const std::shared_ptr<const TByteSegments>& ByteSegments() const noexcept {
    return FByteSegments;
  }

  // The error-correction level's name ("L", "M", "Q", "H"); empty when the symbology has none.
  [[nodiscard]] const std::string& ECLevel() const noexcept { return FECLevel; }

  // Kept for callers that count corrections; no decoder of this engine sets them, so they
  // stay 0.
  [[nodiscard]] int ErrorsCorrected() const noexcept { return FErrorsCorrected; }

  void setErrorsCorrected(int value) noexcept { FErrorsCorrected = value; }

  [[nodiscard]] int Erasures() const noexcept { return FErasures; }

  void setErasures(int value) noexcept { FErasures = value; }

  // Decoder-specific data; nullptr when none. Valid as long as this result and until the next
  // setOther.
  [[nodiscard]] const TDecoderResultOther* Other() const noexcept { return FOther.get(); }

  void setOther(std::unique_ptr<TDecoderResultOther> other) noexcept { FOther = std::move(other); }

  // −1 when the symbol carries no structured-append header.
  [[nodiscard]] int StructuredAppendSequenceNumber() const noexcept {
    return FStructuredAppendSequenceNumber;
  }

  [[nodiscard]] int StructuredAppendParity() const noexcept { return FStructuredAppendParity; }

  // "]Q3", "]d2", …: what the symbol's own data declare (FNC1 modes, ECI); empty for the plain
  // form of the format.
  [[nodiscard]] const std::string& SymbologyIdentifier() const noexcept {
    return FSymbologyIdentifier;
  }

  void setSymbologyIdentifier(std::string value) { FSymbologyIdentifier = std::move(value); }

  // The character set byte data were read in when the one the caller named did not fit them;
  // empty when it fitted (or none was named).
  [[nodiscard]] const std::string& CharacterSetFallback() const noexcept {
    return FCharacterSetFallback;
  }

  void setCharacterSetFallback(std::string value) { FCharacterSetFallback = std::move(value); }

  // True iff both structured-append numbers are 0 or more.
  [[nodiscard]] bool StructuredAppend() const noexcept {
    return FStructuredAppendParity >= 0 && FStructuredAppendSequenceNumber >= 0;
  }

 private:
  std::vector<std::uint8_t> FRawBytes;
  std::string FText;
  std::shared_ptr<const TByteSegments> FByteSegments;
  std::string FECLevel;
  int FErrorsCorrected = 0;
  int FErasures = 0;
  std::unique_ptr<TDecoderResultOther> FOther;
  int FStructuredAppendParity;
  int FStructuredAppendSequenceNumber;
  std::string FSymbologyIdentifier;
  std::string FCharacterSetFallback;
};

}  // namespace tavoli
