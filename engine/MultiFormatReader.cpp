/*
 * Picks the format readers to ask and asks them in turn until one returns a result. The order
 * functions turn a request into a fixed sequence, setHints has the factory make a reader for each
 * format in it, and DecodeInternal walks the stored list. That list is absent until setHints has
 * run and again after FreeReaders; a decode that does not build it then returns nullptr. The hint
 * dictionary is held as a bare pointer, so it must outlive the decodes that use it.
 */
#include "engine/MultiFormatReader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Datamatrix/DataMatrixReader.h"
#include "engine/OneD/CodabarReader.h"
#include "engine/OneD/Code128Reader.h"
#include "engine/OneD/Code39Reader.h"
#include "engine/OneD/Code93Reader.h"
#include "engine/OneD/DataBar/DataBarReader.h"
#include "engine/OneD/DataBar/ExpandedReader.h"
#include "engine/OneD/DataBar/LimitedReader.h"
#include "engine/OneD/EAN13Reader.h"
#include "engine/OneD/EAN8Reader.h"
#include "engine/OneD/ITFReader.h"
#include "engine/OneD/UPCAReader.h"
#include "engine/OneD/UPCEReader.h"
#include "engine/Pdf417/PDF417Reader.h"
#include "engine/QrCode/QRCodeReader.h"

namespace tavoli {
namespace {

// Order used when the caller names formats: the list's own order does not matter.
constexpr std::array kRequestedOrder{
    TBarcodeFormat::CODE_128, TBarcodeFormat::CODE_93,         TBarcodeFormat::ITF,
    TBarcodeFormat::QR_CODE,  TBarcodeFormat::DATA_MATRIX,     TBarcodeFormat::EAN_13,
    TBarcodeFormat::EAN_8,    TBarcodeFormat::UPC_A,           TBarcodeFormat::UPC_E,
    TBarcodeFormat::CODE_39,  TBarcodeFormat::CODABAR,         TBarcodeFormat::DATABAR,
    TBarcodeFormat::PDF_417,  TBarcodeFormat::DATABAR_LIMITED, TBarcodeFormat::DATABAR_EXPANDED,
};

// Order used when nothing (usable) is requested: the cheap linear scans first.
constexpr std::array kDefaultOrder{
    TBarcodeFormat::CODE_128,    TBarcodeFormat::UPC_A,   TBarcodeFormat::UPC_E,
    TBarcodeFormat::EAN_13,      TBarcodeFormat::EAN_8,   TBarcodeFormat::CODE_93,
    TBarcodeFormat::ITF,         TBarcodeFormat::CODE_39, TBarcodeFormat::QR_CODE,
    TBarcodeFormat::DATA_MATRIX,
};

// Formats the multi-symbol scan reads by default besides those TMultiFormatReader tries.
constexpr std::array kScanOnlyDefaults{TBarcodeFormat::CODABAR, TBarcodeFormat::DATABAR,
                                       TBarcodeFormat::PDF_417, TBarcodeFormat::DATABAR_LIMITED,
                                       TBarcodeFormat::DATABAR_EXPANDED};

}  // namespace

std::unique_ptr<IReader> createCatalogueReader(TBarcodeFormat format, const TDecodeHints* hints) {
  switch (format) {
    case TBarcodeFormat::CODE_128:
      return std::make_unique<OneD::TCode128Reader>();
    case TBarcodeFormat::UPC_A:
      return std::make_unique<OneD::TUPCAReader>();
    case TBarcodeFormat::UPC_E:
      return std::make_unique<OneD::TUPCEReader>();
    case TBarcodeFormat::EAN_13:
      return std::make_unique<OneD::TEAN13Reader>();
    case TBarcodeFormat::EAN_8:
      return std::make_unique<OneD::TEAN8Reader>();
    case TBarcodeFormat::CODE_93:
      return std::make_unique<OneD::TCode93Reader>();
    case TBarcodeFormat::ITF:
      return std::make_unique<OneD::TITFReader>();
    case TBarcodeFormat::CODE_39:
      return std::make_unique<OneD::TCode39Reader>(
          hints != nullptr && hints->contains(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT),
          hints != nullptr && hints->contains(TDecodeHintType::USE_CODE_39_EXTENDED_MODE));
    case TBarcodeFormat::CODABAR:
      // The first flag is inverted: it is true without hints and turns false when
      // STRIP_CODABAR_START_END is present. The second is false unless its hint is present.
      return std::make_unique<OneD::TCodabarReader>(
          hints == nullptr || !hints->contains(TDecodeHintType::STRIP_CODABAR_START_END),
          hints != nullptr && hints->contains(TDecodeHintType::ASSUME_CODABAR_CHECK_DIGIT));
    case TBarcodeFormat::DATABAR:
      return std::make_unique<OneD::DataBar::TDataBarReader>();
    case TBarcodeFormat::DATABAR_EXPANDED:
      return std::make_unique<OneD::DataBar::TDataBarExpandedReader>();
    case TBarcodeFormat::DATABAR_LIMITED:
      return std::make_unique<OneD::DataBar::TDataBarLimitedReader>();
    case TBarcodeFormat::QR_CODE:
      return std::make_unique<QrCode::TQRCodeReader>();
    case TBarcodeFormat::DATA_MATRIX:
      return std::make_unique<Datamatrix::TDataMatrixReader>();
    case TBarcodeFormat::PDF_417:
      return std::make_unique<Pdf417::TPDF417Reader>();
    // A format without a reader is an ordinary answer, not an error: setHints skips it.
    default:
      return nullptr;
  }
}

// Tests by exclusion, so a new format counts as read by rows until it is named here.
bool readsRows(TBarcodeFormat format) noexcept {
  // PDF417 is read row by row too: its rows are stacked linear symbols, and it is found among
  // the bar patches and read along their way like them.
  return format != TBarcodeFormat::QR_CODE && format != TBarcodeFormat::DATA_MATRIX;
}

std::vector<TBarcodeFormat> readerOrder(const std::vector<TBarcodeFormat>* requested) {
  std::vector<TBarcodeFormat> order;
  if (requested != nullptr) {
    // Walking the fixed table rather than the request drops duplicates and formats the table
    // lacks: {QR_CODE, CODE_128, QR_CODE} gives CODE_128, QR_CODE.
    for (const TBarcodeFormat format : kRequestedOrder) {
      if (std::find(requested->begin(), requested->end(), format) != requested->end()) {
        order.push_back(format);
      }
    }
  }
  // Reached with a null request, an empty one, or one naming only formats outside the table.
  if (order.empty()) {
    order.assign(kDefaultOrder.begin(), kDefaultOrder.end());
  }
  return order;
}

std::vector<TBarcodeFormat> scanReaderOrder(const std::vector<TBarcodeFormat>* requested) {
  std::vector<TBarcodeFormat> order = readerOrder(requested);
  // readerOrder does not tell whether it fell back to the default, so the same membership test is
  // made again here. A request for CODABAR alone stays one format; a null request gives the ten
  // defaults plus the five scan-only ones.
  const bool named =
      requested != nullptr &&
      std::any_of(
          kRequestedOrder.begin(), kRequestedOrder.end(), [requested](TBarcodeFormat format) {
            return std::find(requested->begin(), requested->end(), format) != requested->end();
          });
  if (!named) {
    order.insert(order.end(), kScanOnlyDefaults.begin(), kScanOnlyDefaults.end());
  }
  return order;
}

TMultiFormatReader::TMultiFormatReader(TReaderFactory factory) : FFactory(std::move(factory)) {}

TMultiFormatReader::~TMultiFormatReader() {
  FreeReaders();
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap& image) {
  setHints(nullptr);
  return DecodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::decode(TBinaryBitmap& image,
                                                        const TDecodeHints* hints) {
  // The readers stay those built by the last setHints, so POSSIBLE_FORMATS in these hints does not
  // change which formats are tried. Without a list the result is nullptr.
  FHints = hints;
  return DecodeInternal(image);
}

std::unique_ptr<TReadResult> TMultiFormatReader::DecodeWithState(TBinaryBitmap& image) {
  // Only an absent list is built here; an existing one keeps its hints and its current order, even
  // when it is empty.
  if (!readers) {
    setHints(nullptr);
  }
  return DecodeInternal(image);
}

void TMultiFormatReader::setHints(const TDecodeHints* hints) {
  FHints = hints;
  const std::vector<TBarcodeFormat>* formats =
      hints == nullptr
          ? nullptr
          : hints->valueAs<std::vector<TBarcodeFormat>>(TDecodeHintType::POSSIBLE_FORMATS);

  // The new list is built aside and moved in at the end, so a factory that throws leaves the
  // previous readers in place, although FHints already points to the new dictionary.
  std::vector<Entry> list;
  const auto appendAll = [&](const std::vector<TBarcodeFormat>& order) {
    for (const TBarcodeFormat format : order) {
      // Skipping null readers keeps the rule that every Entry holds a reader, which reset and
      // DecodeInternal rely on when they dereference it unchecked.
      if (auto reader = FFactory(format, hints)) {
        list.push_back({format, std::move(reader)});
      }
    }
  };
  appendAll(readerOrder(formats));
  // A factory may have no reader for any format asked for: then every format is asked.
  if (list.empty() && formats != nullptr) {
    // With no format list in the hints the default order has just been tried, and a second pass
    // would only repeat the same calls.
    appendAll(readerOrder(nullptr));
  }
  readers = std::move(list);
}

void TMultiFormatReader::reset() {
  if (!readers) {
    return;
  }
  for (Entry& entry : *readers) {
    entry.reader->reset();
  }
}

// Makes the list absent rather than empty, so the next DecodeWithState builds a full one with no
// hints.
void TMultiFormatReader::FreeReaders() noexcept {
  readers.reset();
}

std::optional<std::vector<TBarcodeFormat>> TMultiFormatReader::readerFormats() const {
  // Keeps the two cases apart: an absent list gives nullopt, an empty one an empty vector.
  if (!readers) {
    return std::nullopt;
  }
  std::vector<TBarcodeFormat> formats;
  formats.reserve(readers->size());
  for (const Entry& entry : *readers) {
    formats.push_back(entry.format);
  }
  return formats;
}

std::unique_ptr<TReadResult> TMultiFormatReader::decodeOnly(
    TBinaryBitmap& image, const std::function<bool(TBarcodeFormat)>& accepts,
    const TDecodeHints* hints) {
  return DecodeInternal(image, accepts, hints);
}

std::unique_ptr<TReadResult> TMultiFormatReader::DecodeInternal(
    TBinaryBitmap& image, const std::function<bool(TBarcodeFormat)>& accepts,
    const TDecodeHints* hints) {
  if (!readers) {
    return nullptr;
  }
  for (auto it = readers->begin(); it != readers->end(); ++it) {
    // An empty `accepts` lets every format through. A refused reader is neither reset nor asked,
    // and keeps its place.
    if (accepts && !accepts(it->format)) {
      continue;
    }
    // Each reader is reset just before it is asked, so callers need not call reset between
    // pictures.
    it->reader->reset();
    if (auto result = it->reader->decode(image, hints != nullptr ? hints : FHints)) {
      // The last successful format is tried first next time.
      std::rotate(readers->begin(), it, std::next(it));
      // The rotation keeps the other readers in their relative order: a hit on C in A B C D leaves
      // C A B D. `it` now refers to B, so the loop must end here. Hits through decodeOnly reorder
      // the shared list too.
      return result;
    }
  }
  return nullptr;
}

}  // namespace tavoli
