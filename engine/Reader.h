// The interface every format reader implements.
#pragma once

#include <memory>

#include "engine/DecodeHints.h"
#include "engine/ReadResult.h"

namespace tavoli {

class TBinaryBitmap;

// A format reader. Finding nothing, or a malformed symbol, is a nullptr result, never an
// exception; exceptions mean misuse (a hint of the wrong kind), a callback's own, or
// std::bad_alloc. A reader keeps per-instance working
// state, so one reader serves one thread at a time; separate readers share nothing mutable.
// Implementations override both decode overloads (or pull the base's in with a using
// declaration) so neither hides the other.
class IReader {
 public:
  virtual ~IReader() = default;
  IReader(const IReader&) = delete;
  IReader& operator=(const IReader&) = delete;

  // Decodes with no hints.
  [[nodiscard]] virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) = 0;
  // Decodes with `hints` (nullptr for none), which the reader only reads.
  [[nodiscard]] virtual std::unique_ptr<TReadResult> decode(TBinaryBitmap& image,
                                                            const TDecodeHints* hints) = 0;
  // Forgets any state kept between decodes.
  virtual void reset() = 0;

 protected:
  IReader() = default;
};

}  // namespace tavoli
