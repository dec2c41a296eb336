// The reader that asks every enabled format reader in turn.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHints.h"
#include "engine/ReadResult.h"
#include "engine/Reader.h"

namespace tavoli {

// Makes the reader that serves `format` under `hints` (Code 39 takes its flags from them), or
// nullptr when the format has no reader.
using TReaderFactory =
    std::function<std::unique_ptr<IReader>(TBarcodeFormat format, const TDecodeHints* hints)>;

// The readers this build of the engine provides.
[[nodiscard]] std::unique_ptr<IReader> createCatalogueReader(TBarcodeFormat format,
                                                             const TDecodeHints* hints);

// The formats of the catalogue in the order a scan asks their readers: those `requested` (nullptr
// or none usable: every format) in a fixed order that does not depend on the list's own.
[[nodiscard]] std::vector<TBarcodeFormat> readerOrder(const std::vector<TBarcodeFormat>* requested);

// The order of the multi-symbol scan (readBarcodes): readerOrder, and when no format is
// named, the formats added since TMultiFormatReader's list was fixed (Codabar, DataBar,
// PDF417) after it.
[[nodiscard]] std::vector<TBarcodeFormat> scanReaderOrder(
    const std::vector<TBarcodeFormat>* requested);

// Whether the format is a linear symbology, read row by row.
[[nodiscard]] bool readsRows(TBarcodeFormat format) noexcept;

// Keeps an ordered list of format readers chosen from the hint dictionary and asks each until one
// returns a result; the successful reader moves to the front. Owned by its scan manager; does
// not own the dictionary. One thread at a time. Every decode lets through exactly what its
// readers throw; for the catalogue readers that is std::bad_alloc, EInvalidCastException from a
// hint of the wrong kind (ALLOWED_LENGTHS, ALLOWED_EAN_EXTENSIONS) and whatever the point
// callback throws. A malformed symbol is never an exception.
class TMultiFormatReader final : public IReader {
 public:
  explicit TMultiFormatReader(TReaderFactory factory = createCatalogueReader);
  ~TMultiFormatReader() override;

  // Resets the hints to none, which rebuilds the list with every format, then decodes.
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image) override;
  // Stores `hints` as the current dictionary without rebuilding the list, then decodes.
  [[nodiscard]] std::unique_ptr<TReadResult> decode(TBinaryBitmap& image,
                                                    const TDecodeHints* hints) override;
  // Asks only the listed readers whose format `accepts` approves, in list order, with `hints`
  // for this call alone (nullptr: the current hints); the stored hints do not change.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeOnly(
      TBinaryBitmap& image, const std::function<bool(TBarcodeFormat)>& accepts,
      const TDecodeHints* hints = nullptr);
  // Decodes with the current hints and reader list, building the full list first when there is
  // none yet.
  [[nodiscard]] std::unique_ptr<TReadResult> DecodeWithState(TBinaryBitmap& image);

  [[nodiscard]] const TDecodeHints* hints() const noexcept { return FHints; }

  // Stores `hints` (not owned; nullptr for none) and rebuilds the reader list. Throws
  // EInvalidCastException when POSSIBLE_FORMATS holds something other than a format list.
  void setHints(const TDecodeHints* hints);

  // Calls reset on every reader in list order.
  void reset() override;
  // Empties and releases the list; decoding then finds nothing until hints are set again.
  void FreeReaders() noexcept;

  // The formats of the reader list in its current order; nullopt when there is no list.
  [[nodiscard]] std::optional<std::vector<TBarcodeFormat>> readerFormats() const;

 private:
  struct Entry {
    TBarcodeFormat format;
    std::unique_ptr<IReader> reader;
  };

  [[nodiscard]] std::unique_ptr<TReadResult> DecodeInternal(
      TBinaryBitmap& image, const std::function<bool(TBarcodeFormat)>& accepts = {},
      const TDecodeHints* hints = nullptr);

  TReaderFactory FFactory;
  const TDecodeHints* FHints = nullptr;
  std::optional<std::vector<Entry>> readers;
};

}  // namespace tavoli
