#include "engine/Scan/SymbolScan.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/HybridBinarizer.h"
#include "engine/MultiFormatReader.h"
#include "engine/PictureTurn.h"
#include "engine/Scan/StructuredAppend.h"
#include "engine/Scan/SymbolSet.h"
#include "engine/TurnedPicture.h"

namespace tavoli::Scan {
namespace {

// How far a symbol's read area reaches beyond its outline, along its bars' direction and across.
struct TMargins {
  float along = 0.0f;
  float across = 0.0f;
};

// A linear symbol's outline spans only the rows it was read on, which stop short of its bar ends
// by up to a row step (and by the rows that blur or print defects kept from reading), and some
// readers give the centres of the start and stop patterns as its ends, half a pattern (up to 7 %
// of a short symbol) inside. Its area reaches that far; a neighbour's bars start a quiet zone
// (10 modules) away.
TMargins marginsOf(const TFoundSymbol& symbol) {
  if (!readsRows(symbol.result->format())) {
    return {};
  }
  const Quadrilateral& q = symbol.position;
  float length = std::hypot(q[1].x - q[0].x, q[1].y - q[0].y);
  length = std::isfinite(length) ? length : 0.0f;
  return {2.0f + 0.07f * length, 6.0f + 0.04f * length};
}

void mapOutlineBack(const TPictureTurn& turn, Quadrilateral& outline) {
  for (Point& p : outline) {
    const TPictureTurn::TPoint original = turn.toOriginal(p.x, p.y);
    p = {original.x, original.y};
  }
}

}  // namespace

TSymbolScan::TSymbolScan(std::unique_ptr<TDecodeHints> hints, const TSymbolReaderFactory& factory)
    : FHints(hints ? std::move(hints) : std::make_unique<TDecodeHints>()) {
  const auto* requested =
      FHints->valueAs<std::vector<TBarcodeFormat>>(TDecodeHintType::POSSIBLE_FORMATS);
  bool eanFamilyRead = false;
  for (const TBarcodeFormat format : readerOrder(requested)) {
    // The UPC-A and EAN-13 readers read the same symbols (UPC-A relabels those with a leading
    // 0): whichever is asked second would read every row again to find only what is read.
    if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
      if (eanFamilyRead) {
        continue;
      }
      eanFamilyRead = true;
    }
    if (std::unique_ptr<ISymbolReader> reader = factory(format, FHints.get())) {
      FReaders.push_back({format, std::move(reader)});
    }
  }
}

TSymbolScan::~TSymbolScan() = default;

std::vector<TBarcodeFormat> TSymbolScan::formats() const {
  std::vector<TBarcodeFormat> formats;
  formats.reserve(FReaders.size());
  for (const Entry& entry : FReaders) {
    formats.push_back(entry.format);
  }
  return formats;
}

bool TSymbolScan::full(const TSymbolSet& symbols) const noexcept {
  return FMaxSymbols != 0 && symbols.size() >= FMaxSymbols;
}

std::vector<TFoundSymbol> TSymbolScan::scan(const TLuminanceSourcePtr& source) {
  if (!source) {
    return {};
  }
  const int width = source->Width();
  const int height = source->Height();
  if (width < 1 || height < 1 || !Platform::pictureSizeAcceptable(width, height, FMaxPixels)) {
    return {};
  }
  const bool tryHarder = FHints->contains(TDecodeHintType::TRY_HARDER);
  const bool inversion = FHints->contains(TDecodeHintType::ENABLE_INVERSION);
  TSymbolSet symbols;
  TReadAreas areas;
  bool firstPass = true;
  const auto wanted = [&] {
    return !full(symbols) && (tryHarder || symbols.empty());
  };
  const auto pass = [&](TLuminanceSourcePtr luminances,
                        THybridBinarizer::TNeighbourhood neighbourhood) {
    THybridBinarizer binarizer(std::move(luminances), neighbourhood);
    TBinaryBitmap image(&binarizer);
    readWith(image, false, nullptr, 0.0, symbols, areas, !firstPass);
    firstPass = false;
  };

  using enum THybridBinarizer::TNeighbourhood;
  pass(source, AllBlocks);
  if (inversion && wanted()) {
    pass(source->invert(), AllBlocks);
  }
  // A faint print loses its modules next to the paper's plain white, and a row's histogram is
  // ruled by whatever else the row crosses: local thresholds from the edges alone.
  if (THybridBinarizer::hasBlackMatrix(width, height)) {
    if (wanted()) {
      pass(source, EdgeBlocks);
    }
    if (inversion && wanted()) {
      pass(source->invert(), EdgeBlocks);
    }
  }
  // Rows cross a linear symbol printed at a slope too obliquely to read it: the picture turned
  // by 45, 22.5 and 67.5 degrees (each reader's own quarter turn adds the slopes the other way).
  const std::vector<TBarcodeFormat> order = formats();
  if (tryHarder && std::any_of(order.begin(), order.end(), readsRows)) {
    for (const double degrees : {45.0, 22.5, 67.5}) {
      if (full(symbols)) {
        break;
      }
      const TPictureTurn turn(width, height, degrees);
      TLuminanceSourcePtr turned = turnedLuminances(*source, turn, FMaxPixels);
      if (!turned) {
        continue;
      }
      THybridBinarizer binarizer(std::move(turned), EdgeBlocks);
      TBinaryBitmap image(&binarizer);
      readWith(image, true, &turn, degrees, symbols, areas, true);
    }
  }

  std::vector<TFoundSymbol> found = symbols.release();
  std::vector<TFoundSymbol> joined = joinSequences(found);
  for (TFoundSymbol& message : joined) {
    found.push_back(std::move(message));
  }
  return found;
}

void TSymbolScan::readWith(TBinaryBitmap& image, bool linearOnly, const TPictureTurn* turn,
                           double degrees, TSymbolSet& symbols, TReadAreas& areas, bool laterPass) {
  // The readers of a turned picture see the areas read so far where they lie on it.
  TReadAreas turnedAreas;
  if (turn != nullptr) {
    for (Quadrilateral outline : areas.areas()) {
      for (Point& p : outline) {
        const TPictureTurn::TPoint onCanvas = turn->toTurned(p.x, p.y);
        p = {onCanvas.x, onCanvas.y};
      }
      turnedAreas.add(outline);
    }
  }
  for (Entry& entry : FReaders) {
    if (full(symbols)) {
      return;
    }
    if (linearOnly && !readsRows(entry.format)) {
      continue;
    }
    const std::size_t room = FMaxSymbols == 0 ? 0 : FMaxSymbols - symbols.size();
    std::vector<TFoundSymbol> found =
        entry.reader->readAll(image, FHints.get(), turn != nullptr ? turnedAreas : areas, room);
    for (TFoundSymbol& symbol : found) {
      if (!symbol.result || full(symbols)) {
        continue;
      }
      const TMargins margins = marginsOf(symbol);
      if (turn != nullptr) {
        turnedAreas.add(symbol.position, margins.along, margins.across);
        mapTurnedResult(*turn, degrees, *symbol.result);
        mapOutlineBack(*turn, symbol.position);
      }
      const Quadrilateral outline = symbol.position;
      // Two row steps beyond the area an earlier pass blanked.
      const float reach = laterPass ? margins.across + 10.0f : 0.0f;
      if (symbols.add(std::move(symbol), reach)) {
        areas.add(outline, margins.along, margins.across);
      }
    }
  }
}

}  // namespace tavoli::Scan
