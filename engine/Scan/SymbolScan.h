// The multi-symbol scan: every symbol of the asked formats in one picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/DecodeHints.h"
#include "engine/HybridBinarizer.h"
#include "engine/LuminanceSource.h"
#include "engine/OneD/BarRegions.h"
#include "engine/Platform/Bitmap.h"
#include "engine/Scan/SymbolReader.h"
#include "engine/Scan/SymbolReaderCatalogue.h"

namespace tavoli {
class TBinaryBitmap;
class TTurnedWindow;
}  // namespace tavoli

namespace tavoli::Scan {

class TSymbolSet;

// Runs the passes of a scan over one picture and asks every format's symbol reader for all it
// finds, the matrix formats first (see formats()); the symbols are reported in the catalogue's
// order of formats. What a reader reports is kept once per physical symbol and its area is not
// searched again, by any reader or pass.
//
// Passes: the picture as it is; with ENABLE_INVERSION the inverted picture; binarized for faint
// prints (thresholds from the edges alone, rows included), inverted again when enabled. Every
// pass also reads, with the linear readers, each patch of bars that runs at a slope along its
// own way (OneD::findBarRegions), so a linear symbol at any angle reads by default, and with
// TRY_HARDER the pass's picture turned by a quarter and each patch read a few degrees either
// side of its way too. A pass after the first runs only while nothing has been read, unless
// TRY_HARDER asks for every pass: a
// picture's symbols are nearly always printed alike, and the later passes cost as much again.
//
// Owns its hints and readers; every working buffer belongs to this object or to one scan's
// locals, so separate scans may run on separate threads. One scan serves one thread at a time.
class TSymbolScan final {
 public:
  // `hints` may be null (every format, no options).
  explicit TSymbolScan(std::unique_ptr<TDecodeHints> hints,
                       const TSymbolReaderFactory& factory = createCatalogueSymbolReader);
  ~TSymbolScan();
  TSymbolScan(const TSymbolScan&) = delete;
  TSymbolScan& operator=(const TSymbolScan&) = delete;

  // Stop after this many symbols; 0 for all. A scan that stops early asks the readers in the
  // catalogue's order, so that the first symbols are those of the formats it puts first.
  void setMaxSymbols(std::size_t maxSymbols);

  // Pictures (and turned canvases) with more pixels are not read.
  void setMaxPixels(std::int64_t maxPixels) noexcept { FMaxPixels = maxPixels; }

  // Every symbol in `source` in the order found, then one joined message for each structured-
  // append sequence whose every part was read. A picture with a zero side, a side above
  // Platform::kMaxPictureSide or more than the pixel limit reads as nothing.
  [[nodiscard]] std::vector<TFoundSymbol> scan(const TLuminanceSourcePtr& source);

  [[nodiscard]] const TDecodeHints& hints() const noexcept { return *FHints; }

  // The formats of the readers, in the order they are asked: for every symbol, the matrix
  // formats first (a QR Code's or Data Matrix's modules look like bars to the row readers, and a
  // QR Code like a module grid to the Data Matrix search, until its area is read), then the
  // catalogue's order.
  [[nodiscard]] std::vector<TBarcodeFormat> formats() const;

 private:
  struct Entry {
    TBarcodeFormat format;
    std::unique_ptr<ISymbolReader> reader;
    // Where the format stands in the catalogue's order, which the symbols found are reported in.
    std::size_t rank = 0;
  };

  // Which of the readers a call of readWith asks.
  enum class TAsked { All, Matrix, Linear };

  // A pass's patches of bars (see barRegions), and which of them (1) showed no printed bars
  // when looked at: neither the rows nor the windows read those.
  struct TPatches {
    std::vector<OneD::TBarRegion> regions;
    std::vector<std::uint8_t> barless;
  };

  // Asks the readers (those `asked`) on `image`; `window`, when given,
  // says where `image` lies on the picture turned by `degrees`, and what is found is mapped
  // back. `patches`, when given, are those of `image`, whose rows the linear readers read:
  // once a reader has read a symbol, the linear readers after it are focused again
  // (focusOnUnread) before they read.
  void readWith(TBinaryBitmap& image, TAsked asked, const TTurnedWindow* window, double degrees,
                TSymbolSet& symbols, TReadAreas& areas, bool laterPass,
                TPatches* patches = nullptr);

  // Focuses the linear readers on the rows near those of `patches` no steeper than the rows
  // read that `areas` do not mostly cover and, where a symbol read reaches into one, that show
  // printed bars besides `areas` (tested on `luminances`; a patch that shows none is remembered
  // in `patches`).
  void focusOnUnread(TPatches& patches, const TReadAreas& areas,
                     const TLuminanceSourcePtr& luminances);

  // The patches of bars of `image`'s black matrix; none looked for (nullopt) without a linear
  // reader or a black matrix.
  [[nodiscard]] std::optional<std::vector<OneD::TBarRegion>> barRegions(TBinaryBitmap& image) const;

  // Tells the linear readers which rows may hold bars (empty: all).
  void focusLinearReaders(const std::vector<std::uint8_t>& rows);

  // A patch of bars already read along its way in an earlier pass over the same greys.
  struct TTriedPatch {
    Quadrilateral outline;
    double degrees;
  };

  // Reads, with the linear readers, along each of `patches` that runs at a slope and lies
  // outside `areas`, on the greyscale `luminances` turned by the region's way. A region that
  // showed no printed bars or lies within one of `tried` along the same way is skipped (the
  // later passes find most patches again, and a window reads the same whichever pass found it);
  // the rest are added.
  void readBarRegions(const TPatches& patches, const TLuminanceSourcePtr& luminances,
                      TSymbolSet& symbols, TReadAreas& areas, std::vector<TTriedPatch>& tried);
  [[nodiscard]] bool full(const TSymbolSet& symbols) const noexcept;

  // Reads the linear symbols of `luminances` turned by `degrees`, binarized with
  // `neighbourhood`, row by row.
  void readTurned(const TLuminanceSourcePtr& luminances, double degrees,
                  THybridBinarizer::TNeighbourhood neighbourhood, TSymbolSet& symbols,
                  TReadAreas& areas);

  std::unique_ptr<TDecodeHints> FHints;
  // FHints for the linear readers: they do not turn the picture themselves.
  TDecodeHints FLinearHints;
  std::vector<Entry> FReaders;
  std::size_t FMaxSymbols = 0;
  std::int64_t FMaxPixels = Platform::kDefaultMaxPixels;
};

}  // namespace tavoli::Scan
