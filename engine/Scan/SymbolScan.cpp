#include "engine/Scan/SymbolScan.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/HybridBinarizer.h"
#include "engine/MultiFormatReader.h"
#include "engine/OneD/BarContrast.h"
#include "engine/OneD/BarRegions.h"
#include "engine/PictureTurn.h"
#include "engine/Scan/Outline.h"
#include "engine/Scan/StructuredAppend.h"
#include "engine/Scan/SymbolSet.h"
#include "engine/TurnedWindow.h"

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

void mapOutlineBack(const TTurnedWindow& window, Quadrilateral& outline) {
  for (Point& p : outline) {
    const TPictureTurn::TPoint original = window.toOriginal(p.x, p.y);
    p = {original.x, original.y};
  }
}

// Two ways of a patch this close read alike.
constexpr double kSameWayDegrees = 3.0;
// How far either side of a patch's way trying harder reads it too.
constexpr double kFinerDegrees = 5.0;

// The way `step` degrees from way `from` towards way `to`, as lines (modulo 180): the shorter
// way round.
double wayTowards(double from, double to, double step) noexcept {
  const double difference = std::fmod(std::fmod(to - from, 180.0) + 270.0, 180.0) - 90.0;
  return from + std::copysign(step, difference);
}

// How far a patch's window reaches beyond it along the bars' normal: the quiet zones, and the
// ends of a symbol (its guards, an add-on) whose cells hold too few bars to count.
constexpr float kWindowReach = 3.0f * OneD::kBarCell;
constexpr float kWindowReachShare = 0.3f;

// How far above and below a patch of bars a row may still cross a symbol: the patch misses the
// cells at the symbol's ends, and a symbol at a slope reaches past it.
constexpr float kRowsReach = 2.0f * OneD::kBarCell;
// The steepest patch the picture's own rows may read: rows cross bars at up to this slope with
// widths stretched alike, and a tall symbol reads.
constexpr double kRowsReadSlope = 45.0;

// Which rows of a picture `height` rows tall pass near one of `regions` no steeper than
// kRowsReadSlope (1) and which do not (0).
std::vector<std::uint8_t> rowsNearBars(const std::vector<OneD::TBarRegion>& regions, int height) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(height), 0);
  for (const OneD::TBarRegion& region : regions) {
    // Steeper patches are read in windows along their own way.
    if (OneD::wayDifference(region.degrees, 0.0) > kRowsReadSlope) {
      continue;
    }
    const TBox box = outlineBox(region.outline);
    const float reach = kRowsReach;
    const auto row = [height](float y) {
      return static_cast<std::ptrdiff_t>(std::clamp(y, 0.0f, static_cast<float>(height)));
    };
    std::fill(rows.begin() + row(box.top - reach), rows.begin() + row(box.bottom + reach), 1);
  }
  return rows;
}

// Points of the grid coveredPoints judges an outline by, along each side.
constexpr int kGrid = 6;

// How many of a grid of kGrid × kGrid points across `outline` lie where `covered(x, y)` holds.
template <typename Covered>
int coveredPoints(const Quadrilateral& outline, Covered covered) {
  int inside = 0;
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const float u = (static_cast<float>(i) + 0.5f) / kGrid;
      const float v = (static_cast<float>(j) + 0.5f) / kGrid;
      // Bilinear across the four corners.
      const float x = (1.0f - v) * ((1.0f - u) * outline[0].x + u * outline[1].x) +
                      v * ((1.0f - u) * outline[3].x + u * outline[2].x);
      const float y = (1.0f - v) * ((1.0f - u) * outline[0].y + u * outline[1].y) +
                      v * ((1.0f - u) * outline[3].y + u * outline[2].y);
      inside += covered(x, y) ? 1 : 0;
    }
  }
  return inside;
}

// Whether nearly all of `outline` lies where `covered(x, y)` holds.
template <typename Covered>
bool mostlyCovered(const Quadrilateral& outline, Covered covered) {
  return coveredPoints(outline, covered) >= kGrid * kGrid * 9 / 10;
}

// How far a patch's cells reach past its bars along them, at most: its cells lie on a grid, and
// blocks of cells that find wider bars reach further.
constexpr float kPatchOverhang = 2.0f * OneD::kBarCell;

// `region`'s outline less its overhang at both ends of its bars, keeping at least half of it.
Quadrilateral barsOf(const OneD::TBarRegion& region) {
  Quadrilateral bars = region.outline;
  // Sides 0-1 and 3-2 run across the bars, at their two ends.
  const float length = std::hypot(bars[3].x - bars[0].x, bars[3].y - bars[0].y);
  if (!(length > 0.0f)) {
    return bars;
  }
  const float share = std::min(kPatchOverhang, 0.25f * length) / length;
  for (const auto& [from, to] : {std::pair{0, 3}, std::pair{1, 2}}) {
    const Point a = region.outline[static_cast<std::size_t>(from)];
    const Point b = region.outline[static_cast<std::size_t>(to)];
    const Point step{share * (b.x - a.x), share * (b.y - a.y)};
    bars[static_cast<std::size_t>(from)] = {a.x + step.x, a.y + step.y};
    bars[static_cast<std::size_t>(to)] = {b.x - step.x, b.y - step.y};
  }
  return bars;
}

// Whether the areas read so far cover nearly all of `region`'s bars (a patch may hold several
// symbols, some read and some not).
bool mostlyRead(const OneD::TBarRegion& region, const TReadAreas& areas) {
  return mostlyCovered(barsOf(region), [&](float x, float y) { return areas.contains(x, y); });
}

// Whether a symbol read reaches into `region`.
bool partlyRead(const OneD::TBarRegion& region, const TReadAreas& areas) {
  return coveredPoints(region.outline, [&](float x, float y) { return areas.contains(x, y); }) > 0;
}

// How near a side where a window cuts through the picture a read may end: a row reader takes the
// cut for the end of the bars, and a longer ITF or Code 39 reads short there.
constexpr float kCutMargin = 2.0f * OneD::kBarCell;

bool endsAtCut(const TTurnedWindow& window, const Quadrilateral& outline) {
  const TBox box = outlineBox(outline);
  const bool cutLeft = window.left() > 0;
  const bool cutRight = window.left() + window.width() < window.turn().width();
  return (cutLeft && box.left < kCutMargin) ||
         (cutRight && box.right > static_cast<float>(window.width() - 1) - kCutMargin);
}

// `areas` where they lie on `window`, each grown by `grow` pixels along and across.
TReadAreas areasOn(const TTurnedWindow& window, const TReadAreas& areas, float grow = 0.0f) {
  TReadAreas onWindow;
  for (Quadrilateral outline : areas.areas()) {
    for (Point& p : outline) {
      const TPictureTurn::TPoint turned = window.toWindow(p.x, p.y);
      p = {turned.x, turned.y};
    }
    onWindow.add(outline, grow, grow);
  }
  return onWindow;
}

// The window of the picture turned by `turn` that holds `region` with its reach, clipped to the
// canvas; empty when it is.
TTurnedWindow windowFor(const TPictureTurn& turn, const OneD::TBarRegion& region) {
  Quadrilateral onCanvas = region.outline;
  for (Point& p : onCanvas) {
    const TPictureTurn::TPoint turned = turn.toTurned(p.x, p.y);
    p = {turned.x, turned.y};
  }
  const auto [left, top, right, bottom] = outlineBox(onCanvas);
  const float reach = std::max(kWindowReach, kWindowReachShare * (right - left));
  const auto clip = [](float value, int size) {
    return static_cast<int>(std::clamp(value, 0.0f, static_cast<float>(size)));
  };
  const int x0 = clip(std::floor(left - reach), turn.width());
  const int x1 = clip(std::ceil(right + reach), turn.width());
  const int y0 = clip(std::floor(top), turn.height());
  const int y1 = clip(std::ceil(bottom), turn.height());
  return TTurnedWindow(turn, x0, y0, x1 - x0, y1 - y0);
}

// Whether `source`, the picture's greys in `window`, shows printed bars (see
// OneD::showsPrintedBars) other than those within a cell of `areas`: a read's area ends at the
// rows and patterns the reader saw, and the bars beyond are its own.
bool showsBarsBesides(const TTurnedWindowSource& source, const TTurnedWindow& window,
                      const TReadAreas& areas) {
  // Most patches in a photo are texture or noise; a look at a few rows spares every reader's
  // two reads of them.
  const auto rowPart = [&source](int y, int from, int count, std::uint8_t* out) {
    source.getRowPart(y, from, count, out);
  };
  return OneD::showsPrintedBars(source.Width(), source.Height(), rowPart,
                                areasOn(window, areas, OneD::kBarCell));
}

}  // namespace

TSymbolScan::TSymbolScan(std::unique_ptr<TDecodeHints> hints, const TSymbolReaderFactory& factory)
    : FHints(hints ? std::move(hints) : std::make_unique<TDecodeHints>()), FLinearHints(*FHints) {
  // The scan turns the picture for every linear reader at once (readTurned); a reader turning
  // it for itself would binarize it once more per reader.
  FLinearHints.put(TDecodeHintType::TRY_HARDER_WITHOUT_ROTATION);
  const auto* requested =
      FHints->valueAs<std::vector<TBarcodeFormat>>(TDecodeHintType::POSSIBLE_FORMATS);
  bool eanFamilyRead = false;
  for (const TBarcodeFormat format : scanReaderOrder(requested)) {
    // The UPC-A and EAN-13 readers read the same symbols (UPC-A relabels those with a leading
    // 0): whichever is asked second would read every row again to find only what is read.
    if (format == TBarcodeFormat::EAN_13 || format == TBarcodeFormat::UPC_A) {
      if (eanFamilyRead) {
        continue;
      }
      eanFamilyRead = true;
    }
    if (std::unique_ptr<ISymbolReader> reader = factory(format, FHints.get())) {
      FReaders.push_back({format, std::move(reader), FReaders.size()});
    }
  }
  setMaxSymbols(0);
}

void TSymbolScan::setMaxSymbols(std::size_t maxSymbols) {
  FMaxSymbols = maxSymbols;
  std::stable_sort(FReaders.begin(), FReaders.end(),
                   [](const Entry& a, const Entry& b) { return a.rank < b.rank; });
  if (FMaxSymbols == 0) {
    std::stable_partition(FReaders.begin(), FReaders.end(),
                          [](const Entry& entry) { return !readsRows(entry.format); });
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
  // Patches read on the picture's greys and on their inverse.
  std::vector<TTriedPatch> triedPlain;
  std::vector<TTriedPatch> triedInverted;
  const auto pass = [&](const TLuminanceSourcePtr& luminances,
                        THybridBinarizer::TNeighbourhood neighbourhood,
                        std::vector<TTriedPatch>& tried) {
    THybridBinarizer binarizer(luminances, neighbourhood);
    TBinaryBitmap image(&binarizer);
    // The rows far from every patch of bars hold no linear symbol: the linear readers, which
    // read every fifth row, skip them.
    std::optional<TPatches> patches;
    if (std::optional<std::vector<OneD::TBarRegion>> bars = barRegions(image)) {
      const std::size_t count = bars->size();
      patches = TPatches{std::move(*bars), std::vector<std::uint8_t>(count, 0)};
    }
    TPatches* const known = patches ? &*patches : nullptr;
    if (patches && FMaxSymbols == 0) {
      // The matrix readers go first: the rows need not cross the patches a matrix symbol read
      // shows (its modules look like bars).
      readWith(image, TAsked::Matrix, nullptr, 0.0, symbols, areas, !firstPass);
      focusOnUnread(*patches, areas, luminances);
      readWith(image, TAsked::Linear, nullptr, 0.0, symbols, areas, !firstPass, known);
    } else {
      if (patches) {
        focusLinearReaders(rowsNearBars(patches->regions, height));
      }
      readWith(image, TAsked::All, nullptr, 0.0, symbols, areas, !firstPass, known);
    }
    if (patches) {
      focusLinearReaders({});
      readBarRegions(*patches, luminances, symbols, areas, tried);
      // Rows across the picture turned by a quarter, for symbols standing upright that no
      // patch showed; each row's own histogram (edge-block thresholds would binarize the whole
      // turned picture once more).
      if (tryHarder && neighbourhood == THybridBinarizer::TNeighbourhood::AllBlocks) {
        readTurned(luminances, 90.0, neighbourhood, symbols, areas);
      }
    }
    firstPass = false;
  };

  using enum THybridBinarizer::TNeighbourhood;
  pass(source, AllBlocks, triedPlain);
  if (inversion && wanted()) {
    pass(source->invert(), AllBlocks, triedInverted);
  }
  // A faint print loses its modules next to the paper's plain white, and a row's histogram is
  // ruled by whatever else the row crosses: local thresholds from the edges alone.
  if (THybridBinarizer::hasBlackMatrix(width, height)) {
    if (wanted()) {
      pass(source, EdgeBlocks, triedPlain);
    }
    // A faint light-on-dark print: rare enough to try only when asked to try harder (on the
    // photo sets it never read what the other passes missed, and it made a quarter of the cost
    // of a picture with nothing to read).
    if (inversion && tryHarder && wanted()) {
      pass(source->invert(), EdgeBlocks, triedInverted);
    }
  }
  // In the catalogue's order of the readers that found them, each reader's in the order found.
  std::vector<TFoundSymbol> found = symbols.release();
  std::vector<TFoundSymbol> joined = joinSequences(found);
  for (TFoundSymbol& message : joined) {
    found.push_back(std::move(message));
  }
  return found;
}

std::optional<std::vector<OneD::TBarRegion>> TSymbolScan::barRegions(TBinaryBitmap& image) const {
  if (std::none_of(FReaders.begin(), FReaders.end(),
                   [](const Entry& entry) { return readsRows(entry.format); })) {
    return std::nullopt;
  }
  const Common::TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) {
    return std::nullopt;
  }
  return OneD::findBarRegions(*matrix);
}

void TSymbolScan::focusLinearReaders(const std::vector<std::uint8_t>& rows) {
  for (Entry& entry : FReaders) {
    if (readsRows(entry.format)) {
      entry.reader->focusRows(rows);
    }
  }
}

void TSymbolScan::focusOnUnread(TPatches& patches, const TReadAreas& areas,
                                const TLuminanceSourcePtr& luminances) {
  std::vector<OneD::TBarRegion> unread;
  for (std::size_t i = 0; i < patches.regions.size(); ++i) {
    const OneD::TBarRegion& region = patches.regions[i];
    // Steeper patches are read in windows along their own way.
    if (patches.barless[i] != 0 || OneD::wayDifference(region.degrees, 0.0) > kRowsReadSlope ||
        mostlyRead(region, areas)) {
      continue;
    }
    if (!partlyRead(region, areas)) {
      unread.push_back(region);
      continue;
    }
    // A symbol read leaves the speckle around it as patches that reach into it: a look at a few
    // rows spares every linear reader's reads of the rows across them. One patch may hold two
    // symbols side by side.
    const TPictureTurn turn(luminances->Width(), luminances->Height(),
                            std::fmod(region.degrees + 180.0, 180.0));
    const TTurnedWindow window = windowFor(turn, region);
    if (window.width() >= 2 * OneD::kBarCell && window.height() >= 1 &&
        showsBarsBesides(TTurnedWindowSource(luminances, window), window, areas)) {
      unread.push_back(region);
    } else {
      patches.barless[i] = 1;
    }
  }
  focusLinearReaders(rowsNearBars(unread, luminances->Height()));
}

void TSymbolScan::readBarRegions(const TPatches& patches, const TLuminanceSourcePtr& luminances,
                                 TSymbolSet& symbols, TReadAreas& areas,
                                 std::vector<TTriedPatch>& tried) {
  for (std::size_t i = 0; i < patches.regions.size(); ++i) {
    const OneD::TBarRegion& region = patches.regions[i];
    if (full(symbols)) {
      return;
    }
    if (patches.barless[i] != 0 || mostlyRead(region, areas)) {
      continue;
    }
    const bool readBefore = std::any_of(tried.begin(), tried.end(), [&](const TTriedPatch& patch) {
      return OneD::wayDifference(patch.degrees, region.degrees) < kSameWayDegrees &&
             mostlyCovered(region.outline,
                           [&](float x, float y) { return insideOutline(patch.outline, x, y); });
    });
    if (readBefore) {
      continue;
    }
    tried.push_back({region.outline, region.degrees});
    const std::size_t before = symbols.size();
    // Whether a window of the patch showed printed bars that nothing read.
    bool barsShown = false;
    // Whether a window of the patch was looked at for printed bars.
    bool looked = false;
    // Reads the patch in a window of the picture turned by `degrees`; true once it read.
    const auto readAlong = [&](double degrees) {
      const double way = std::fmod(degrees + 180.0, 180.0);
      const TPictureTurn turn(luminances->Width(), luminances->Height(), way);
      const TTurnedWindow window = windowFor(turn, region);
      if (window.width() < 2 * OneD::kBarCell || window.height() < 1) {
        return false;
      }
      looked = true;
      // Rows thresholded each from its own histogram read sharp bars best; where they read
      // nothing, local thresholds from the edges read a blurred or unevenly lit patch.
      const auto source = std::make_shared<TTurnedWindowSource>(luminances, window);
      if (!showsBarsBesides(*source, window, areas)) {
        return false;
      }
      barsShown = true;
      for (const auto neighbourhood : {THybridBinarizer::TNeighbourhood::AllBlocks,
                                       THybridBinarizer::TNeighbourhood::EdgeBlocks}) {
        THybridBinarizer binarizer(source, neighbourhood);
        TBinaryBitmap windowImage(&binarizer);
        readWith(windowImage, TAsked::Linear, &window, way, symbols, areas, true);
        if (symbols.size() != before) {
          return true;
        }
      }
      return false;
    };
    // The way the colour changes tell is off by up to 20 degrees at ragged edges; the gradient's
    // is sharper but follows a label's border or print beside the bars where they lead. Each is
    // tried, the greyscale's only where the first read nothing.
    if (readAlong(region.degrees)) {
      continue;
    }
    // The bars test averages three rows and counts crossings along them, which bars 20 degrees
    // off the window's way pass as well: a window that showed none has none to read at any
    // nearby way.
    if (looked && !barsShown) {
      continue;
    }
    const bool tryHarder = FHints->contains(TDecodeHintType::TRY_HARDER);
    const double measured =
        OneD::gradientWay(luminances->Matrix(), luminances->Width(), luminances->Height(), region);
    if (OneD::wayDifference(region.degrees, measured) >= kSameWayDegrees && readAlong(measured)) {
      continue;
    }
    // A stacked symbol printed with a shear has rows that run a few degrees off its bars'
    // normal, towards the way its patch of cells runs (the cells follow the rows): a few degrees
    // from the gradient's way towards the patch's, once the two differ by more than that and
    // either way showed printed bars.
    const double towardPatch = wayTowards(measured, region.degrees, kFinerDegrees);
    const bool patchApart =
        OneD::wayDifference(region.degrees, measured) >= kFinerDegrees + kSameWayDegrees;
    if (patchApart && barsShown && readAlong(towardPatch)) {
      continue;
    }
    // Trying harder, a few degrees either side of the gradient's way: a long, flat symbol reads
    // only within a few degrees of its own.
    if (tryHarder && !readAlong(2.0 * measured - towardPatch) && !patchApart) {
      readAlong(towardPatch);
    }
  }
}

void TSymbolScan::readTurned(const TLuminanceSourcePtr& luminances, double degrees,
                             THybridBinarizer::TNeighbourhood neighbourhood, TSymbolSet& symbols,
                             TReadAreas& areas) {
  if (full(symbols)) {
    return;
  }
  const TPictureTurn turn(luminances->Width(), luminances->Height(), degrees);
  if (turn.width() > Platform::kMaxPictureSide || turn.height() > Platform::kMaxPictureSide) {
    return;
  }
  // Rows from each one's histogram are turned only when read; thresholds from the edges need
  // the whole canvas once, shared by every reader.
  const TTurnedWindow canvas(turn);
  THybridBinarizer binarizer(std::make_shared<TTurnedWindowSource>(luminances, canvas),
                             neighbourhood);
  TBinaryBitmap image(&binarizer);
  readWith(image, TAsked::Linear, &canvas, degrees, symbols, areas, true);
}

void TSymbolScan::readWith(TBinaryBitmap& image, TAsked asked, const TTurnedWindow* window,
                           double degrees, TSymbolSet& symbols, TReadAreas& areas, bool laterPass,
                           TPatches* patches) {
  // The readers of a turned picture see the areas read so far where they lie on it.
  TReadAreas turnedAreas = window != nullptr ? areasOn(*window, areas) : TReadAreas();
  bool refocus = false;
  for (Entry& entry : FReaders) {
    if (full(symbols)) {
      return;
    }
    if ((asked == TAsked::Linear && !readsRows(entry.format)) ||
        (asked == TAsked::Matrix && readsRows(entry.format))) {
      continue;
    }
    if (window != nullptr && !entry.reader->worthReading(image)) {
      continue;
    }
    // A linear reader would read the rows of the symbols read since the readers were last
    // focused again, to find nothing new there.
    if (refocus && readsRows(entry.format)) {
      focusOnUnread(*patches, areas, image.LuminanceSource().shared_from_this());
      refocus = false;
    }
    const std::size_t room = FMaxSymbols == 0 ? 0 : FMaxSymbols - symbols.size();
    const TDecodeHints* hints = readsRows(entry.format) ? &FLinearHints : FHints.get();
    std::vector<TFoundSymbol> found =
        entry.reader->readAll(image, hints, window != nullptr ? turnedAreas : areas, room);
    for (TFoundSymbol& symbol : found) {
      if (!symbol.result || full(symbols)) {
        continue;
      }
      // A PDF417 read holds every codeword the row indicators count, so a cut cannot shorten
      // it; its outline follows the rows, which a window turned a few degrees off the symbol
      // crosses at a slant up to the window's sides.
      if (window != nullptr && symbol.result->format() != TBarcodeFormat::PDF_417 &&
          endsAtCut(*window, symbol.position)) {
        continue;
      }
      const TMargins margins = marginsOf(symbol);
      if (window != nullptr) {
        turnedAreas.add(symbol.position, margins.along, margins.across);
        mapWindowResult(*window, degrees, *symbol.result);
        mapOutlineBack(*window, symbol.position);
      }
      const Quadrilateral outline = symbol.position;
      // Two row steps beyond the area an earlier pass blanked.
      const float reach = laterPass ? margins.across + 10.0f : 0.0f;
      if (symbols.add(std::move(symbol), reach, entry.rank)) {
        areas.add(outline, margins.along, margins.across);
        refocus = patches != nullptr;
      }
    }
  }
}

}  // namespace tavoli::Scan
