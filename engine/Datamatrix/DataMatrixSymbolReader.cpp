#include "engine/Datamatrix/DataMatrixSymbolReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/Datamatrix/Internal/PatchContrast.h"
#include "engine/Datamatrix/Internal/SymbolCandidates.h"
#include "engine/Datamatrix/Photo/FinderL.h"
#include "engine/Datamatrix/Photo/StrictDark.h"
#include "engine/HybridBinarizer.h"
#include "engine/ResultTurn.h"
#include "engine/Scan/Outline.h"

namespace tavoli::Datamatrix {
namespace {

// Patches tried at any picture size, and one more for each further 256 × 256 pixels: a sheet of
// labels holds more symbols the larger the picture, and a patch that holds none costs one
// detection and a few outline fits.
constexpr std::size_t kMinCandidates = 8;
constexpr std::int64_t kPixelsPerCandidate = 256 * 256;
// Where a neighbour on a sheet of like symbols stands, in symbol sides from a symbol's centre:
// a side and a quarter lands inside it for gaps up to three quarters of a side.
constexpr float kNeighbourStep = 1.25f;
// Dark shapes tried for a solid L, per patch the picture allows.
constexpr std::size_t kFinderLsPerCandidate = 2;

// The passes of the L search, in order: on the black matrix or on its strict dark, and how far
// eroded. The binarizer joins symbols to a label's edge or a shadow beside them: a pixel's
// erosion takes thin lines and narrow bridges away. A shaded margin that the block binarizer
// turned dark joins a symbol along a whole side: the strict dark leaves it out. Deeper erosion
// parts symbols of large modules from whatever still touches them (modules under 2 · erode + 1
// pixels vanish, so small symbols are read by the earlier passes).
// Passes marked `large` run only on pictures of kLargePicture pixels and more: phone photos of
// labels, where modules are many pixels and a label's edge and shading lie close around them.
// Every pass after the first runs only once something has read and searches thoroughly (shapes
// cut by the picture's side, arms refitted to the symbol's extent); the last is the first again,
// thoroughly, on pictures of any size (the eroded search after the first pass read nothing more
// on smaller pictures, and cost a picture holding one symbol as much again).
struct TFinderLPass {
  bool strict = false;
  int erode = 0;
  bool large = false;
  // Rows the strict dark's blocks start further down.
  int shift = 0;
};

constexpr std::array<TFinderLPass, 8> kFinderLPasses{{{false, 0, false},
                                                      {false, 1, true},
                                                      {true, 0, true},
                                                      {true, 2, true},
                                                      {true, 4, true},
                                                      {false, 3, true},
                                                      {true, 2, true, 16},
                                                      {false, 0, false}}};
constexpr std::int64_t kLargePicture = std::int64_t{4} << 20;
// Starts in all, per patch the picture allows: each symbol read adds up to eight.
constexpr std::size_t kMaxStartsPerCandidate = 9;
// Windows of one grid of the search around the symbols read, at most: a sheet of a few dozen
// symbols in a photo.
constexpr std::int64_t kMaxWindows = 1024;

Quadrilateral toPosition(const Internal::TOutlineCorners& corners) {
  const auto point = [](Internal::TOutlinePoint p) {
    return Point{p.x, p.y};
  };
  return {point(corners.topLeft), point(corners.topRight), point(corners.bottomRight),
          point(corners.bottomLeft)};
}

bool insideBox(const Internal::TSymbolCandidate& patch, float x, float y) {
  const auto left = static_cast<float>(patch.x) - static_cast<float>(patch.width) / 2.0f;
  const auto top = static_cast<float>(patch.y) - static_cast<float>(patch.height) / 2.0f;
  return x >= left && y >= top && x < left + static_cast<float>(patch.width) &&
         y < top + static_cast<float>(patch.height);
}

// Starts where the neighbours of a symbol just read would stand if it lay on a sheet of symbols
// of its size, along its own axes; only those inside a busy patch, where something is to be read.
// Neighbours closer than the quiet zone a patch needs merge into one patch with it, and the
// patch's centre then reaches at most one of them.
void addNeighbours(const Quadrilateral& outline, int columns,
                   const std::vector<Internal::TSymbolCandidate>& patches, int width, int height,
                   std::vector<Internal::TSymbolCandidate>& starts) {
  const float ux = ((outline[1].x - outline[0].x) + (outline[2].x - outline[3].x)) / 2.0f;
  const float uy = ((outline[1].y - outline[0].y) + (outline[2].y - outline[3].y)) / 2.0f;
  const float vx = ((outline[3].x - outline[0].x) + (outline[2].x - outline[1].x)) / 2.0f;
  const float vy = ((outline[3].y - outline[0].y) + (outline[2].y - outline[1].y)) / 2.0f;
  const float across = std::hypot(ux, uy);
  const float down = std::hypot(vx, vy);
  const Quadrilateral box = Scan::boundingOutline({outline});
  const float left = box[0].x;
  const float top = box[0].y;
  const float right = box[2].x;
  const float bottom = box[2].y;
  // Only a symbol that fits the picture has neighbours in it (and sizes that fit an int).
  const auto reach = static_cast<float>(width + height);
  if (!(across <= reach && down <= reach && right - left <= reach && bottom - top <= reach)) {
    return;
  }
  const Point centre = Scan::outlineCentre(outline);
  constexpr std::array<std::pair<int, int>, 8> kSteps{
      {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
  for (const auto& [i, j] : kSteps) {
    const float x =
        centre.x + kNeighbourStep * (static_cast<float>(i) * ux + static_cast<float>(j) * vx);
    const float y =
        centre.y + kNeighbourStep * (static_cast<float>(i) * uy + static_cast<float>(j) * vy);
    if (!(x >= 0.0f && y >= 0.0f && x < static_cast<float>(width) &&
          y < static_cast<float>(height)) ||
        std::none_of(patches.begin(), patches.end(),
                     [x, y](const Internal::TSymbolCandidate& p) { return insideBox(p, x, y); })) {
      continue;
    }
    starts.push_back(
        {static_cast<int>(x), static_cast<int>(y), static_cast<int>(std::min(across, down)),
         static_cast<int>(std::ceil(right - left)), static_cast<int>(std::ceil(bottom - top)),
         across / static_cast<float>(std::max(columns, 1))});
  }
}

}  // namespace

struct TDataMatrixSymbolReader::TSession {
  const Scan::TReadAreas& done;
  std::size_t limit;
  int width;
  int height;
  std::size_t maxCandidates;
  std::vector<Internal::TSymbolCandidate> patches;
  std::vector<Scan::TFoundSymbol> found{};
  Scan::TReadAreas read{};
  // The centre's detector first, as TDataMatrixReader tries it, then every patch; each symbol
  // read adds its would-be neighbours. Grows while it is walked: index, not iterators.
  std::vector<Internal::TSymbolCandidate> starts{};

  [[nodiscard]] bool alreadyRead(float x, float y) const {
    return done.contains(x, y) || read.contains(x, y);
  }

  [[nodiscard]] bool full() const { return limit != 0 && found.size() >= limit; }

  // Keeps a symbol unless it was read before (from another start, or in `done`), and offers
  // its would-be neighbours as starts.
  void keep(std::optional<TDataMatrixReader::TLocatedSymbol> symbol) {
    if (!symbol) {
      return;
    }
    const Quadrilateral outline = toPosition(symbol->corners);
    const Point centre = Scan::outlineCentre(outline);
    const bool finite = std::all_of(outline.begin(), outline.end(), [](const Point& p) {
      return std::isfinite(p.x) && std::isfinite(p.y);
    });
    if (!finite || alreadyRead(centre.x, centre.y)) {
      return;
    }
    read.add(outline);
    found.push_back(
        {TDataMatrixReader::makeResult(*symbol->decoded, std::move(symbol->points)), outline});
    if (starts.size() < kMaxStartsPerCandidate * maxCandidates) {
      addNeighbours(found.back().position, symbol->columns, patches, width, height, starts);
    }
  }
};

std::vector<Scan::TFoundSymbol> TDataMatrixSymbolReader::readAll(TBinaryBitmap& image,
                                                                 const TDecodeHints* hints,
                                                                 const Scan::TReadAreas& done,
                                                                 std::size_t limit) {
  if (hints != nullptr && hints->contains(TDecodeHintType::PURE_BARCODE)) {
    return image.BlackMatrix() != nullptr ? readPure(image, done)
                                          : std::vector<Scan::TFoundSymbol>();
  }
  return readPicture(image, done, limit, true);
}

std::vector<Scan::TFoundSymbol> TDataMatrixSymbolReader::readPicture(TBinaryBitmap& image,
                                                                     const Scan::TReadAreas& done,
                                                                     std::size_t limit,
                                                                     bool lookAround) {
  const Common::TBitMatrix* blackMatrix = image.BlackMatrix();
  if (blackMatrix == nullptr) {
    return {};
  }
  const TLuminanceSource& luminances = image.LuminanceSource();
  const int width = blackMatrix->width();
  const int height = blackMatrix->height();
  const std::size_t maxCandidates =
      kMinCandidates + static_cast<std::size_t>(std::int64_t{width} * height / kPixelsPerCandidate);
  TSession session{
      done,   limit,         width,
      height, maxCandidates, Internal::findSymbolCandidates(*blackMatrix, maxCandidates, true)};

  if (!session.alreadyRead(static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f)) {
    session.keep(FReader.readFromCentre(*blackMatrix, luminances));
  }
  readFinderLs(session, *blackMatrix, luminances);
  session.starts.insert(session.starts.begin(), session.patches.begin(), session.patches.end());
  for (std::size_t i = 0; i < session.starts.size() && !session.full(); ++i) {
    const Internal::TSymbolCandidate start = session.starts[i];
    if (!session.alreadyRead(static_cast<float>(start.x) + 0.5f,
                             static_cast<float>(start.y) + 0.5f) &&
        Internal::showsPrint(luminances.Matrix(), width, height, start)) {
      session.keep(FReader.readAt(start, *blackMatrix, luminances, true));
    }
  }
  if (lookAround && std::int64_t{width} * height >= kLargePicture) {
    readAround(session, luminances);
  }
  return std::move(session.found);
}

void TDataMatrixSymbolReader::readAround(TSession& session, const TLuminanceSource& luminances) {
  if (session.found.empty() || !luminances.CropSupported()) {
    return;
  }
  // The symbols' typical side: the median of their longest sides.
  std::vector<float> sides;
  for (const Scan::TFoundSymbol& symbol : session.found) {
    float longest = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
      const Point& a = symbol.position[i];
      const Point& b = symbol.position[(i + 1) % 4];
      longest = std::max(longest, std::hypot(b.x - a.x, b.y - a.y));
    }
    sides.push_back(longest);
  }
  std::nth_element(sides.begin(), sides.begin() + static_cast<std::ptrdiff_t>(sides.size() / 2),
                   sides.end());
  const float side = sides[sides.size() / 2];
  if (!(side >= 8.0f && side <= static_cast<float>(std::min(session.width, session.height)))) {
    return;
  }
  const auto reach = static_cast<int>(std::ceil(side));
  // Windows reach a side each way from centres two thirds of a side apart: every symbol of that
  // side lies whole in one, at most a third of a side from its middle. The grid is laid four
  // times, shifted a quarter step further along the diagonal each time: where a window starts
  // decides its block thresholds and what its shapes join, and a symbol one window misses the
  // next may read. Windows over symbols read meanwhile are skipped.
  const int step = std::max(1, reach * 2 / 3);
  const int columns = session.width / step + 1;
  const int rows = session.height / step + 1;
  if (std::int64_t{columns} * rows > kMaxWindows) {
    return;
  }
  for (const int shift : {step / 2, 0, step / 4, 3 * step / 4}) {
    for (int row = 0; row < rows && !session.full(); ++row) {
      for (int column = 0; column < columns && !session.full(); ++column) {
        readWindow(session, luminances, column * step + shift, row * step + shift, reach);
      }
    }
  }
}

void TDataMatrixSymbolReader::readWindow(TSession& session, const TLuminanceSource& luminances,
                                         int x, int y, int reach) {
  // The window's middle, a side across, judged as small modules: a symbol there changes
  // colour several times along any row and column through it.
  const Internal::TSymbolCandidate middle{x, y, reach, reach, reach, 0.0f};
  if (session.alreadyRead(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) ||
      !Internal::showsPrint(luminances.Matrix(), session.width, session.height, middle)) {
    return;
  }
  const int left = std::clamp(x - reach, 0, session.width - 1);
  const int top = std::clamp(y - reach, 0, session.height - 1);
  const int right = std::clamp(x + reach, left + 1, session.width);
  const int bottom = std::clamp(y + reach, top + 1, session.height);
  const TLuminanceSourcePtr window = luminances.crop(left, top, right - left, bottom - top);
  THybridBinarizer binarizer(window);
  TBinaryBitmap image(&binarizer);
  const auto dx = static_cast<float>(left);
  const auto dy = static_cast<float>(top);
  // What is read already, where it lies in the window.
  Scan::TReadAreas read;
  for (const Scan::TReadAreas* areas :
       std::array<const Scan::TReadAreas*, 2>{&session.done, &session.read}) {
    for (Quadrilateral outline : areas->areas()) {
      for (Point& corner : outline) {
        corner = {corner.x - dx, corner.y - dy};
      }
      read.add(outline);
    }
  }
  std::vector<Scan::TFoundSymbol> found = readPicture(image, read, 1, false);
  for (Scan::TFoundSymbol& symbol : found) {
    for (Point& corner : symbol.position) {
      corner = {corner.x + dx, corner.y + dy};
    }
    turnResultBack(*symbol.result, 0, [dx, dy](float px, float py) {
      return std::array<float, 2>{px + dx, py + dy};
    });
    const Point centre = Scan::outlineCentre(symbol.position);
    if (!session.alreadyRead(centre.x, centre.y)) {
      session.read.add(symbol.position);
      session.found.push_back(std::move(symbol));
    }
  }
}

void TDataMatrixSymbolReader::readFinderLs(TSession& session, const Common::TBitMatrix& blackMatrix,
                                           const TLuminanceSource& luminances) {
  // No box of light, no patch needed. The later passes (kFinderLPasses) run only once some L
  // has read, so a picture without Data Matrix costs none of them.
  const auto alreadyRead = [&session](float x, float y) {
    return session.alreadyRead(x, y);
  };
  // A shape's box judged as a patch of small modules: an L with the modules beside it changes
  // colour several times along rows and columns through it.
  const std::span<const std::uint8_t> greys = luminances.Matrix();
  const auto showsPrint = [&session, greys](int left, int top, int right, int bottom) {
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    const Internal::TSymbolCandidate box{(left + right + 1) / 2,
                                         (top + bottom + 1) / 2,
                                         std::min(width, height),
                                         width,
                                         height,
                                         0.0f};
    return Internal::showsPrint(greys, session.width, session.height, box);
  };
  std::optional<Common::TBitMatrix> strict;
  int strictShift = 0;
  const bool large = std::int64_t{session.width} * session.height >= kLargePicture;
  for (std::size_t pass = 0; pass < kFinderLPasses.size(); ++pass) {
    const auto& [strictPass, erode, largeOnly, shift] = kFinderLPasses[pass];
    const bool thorough = pass > 0;
    if (session.found.empty() && thorough) {
      break;
    }
    if (largeOnly && !large) {
      continue;
    }
    if (strictPass && (!strict || strictShift != shift)) {
      strict = Photo::strictDark(blackMatrix, luminances, shift);
      strictShift = shift;
    }
    const Common::TBitMatrix& matrix = strictPass ? *strict : blackMatrix;
    for (const Photo::TRoughOutline& outline :
         Photo::findFinderLs(matrix, 0, 0, session.width - 1, session.height - 1,
                             kFinderLsPerCandidate * session.maxCandidates, erode, alreadyRead,
                             thorough, showsPrint)) {
      if (session.full()) {
        break;
      }
      const float x = (outline[0].x + outline[2].x) / 2.0f;
      const float y = (outline[0].y + outline[2].y) / 2.0f;
      if (session.alreadyRead(x, y)) {
        continue;
      }
      // The L's edges from inside, as its corners lie on the symbol's, and the others from
      // outside, as the corner opposite the L may be off by a module; then every edge from
      // inside, and every edge from outside.
      std::optional<TDataMatrixReader::TLocatedSymbol> symbol;
      for (const Internal::TEdgeSearch search :
           {Internal::TEdgeSearch::LFromInside, Internal::TEdgeSearch::FromInside,
            Internal::TEdgeSearch::FromOutside}) {
        symbol = FReader.decodeOutlined(outline, matrix, luminances, search);
        if (symbol) {
          break;
        }
      }
      session.keep(std::move(symbol));
    }
  }
}

std::vector<Scan::TFoundSymbol> TDataMatrixSymbolReader::readPure(TBinaryBitmap& image,
                                                                  const Scan::TReadAreas& done) {
  const Common::TBitMatrix& blackMatrix = *image.BlackMatrix();
  const std::optional<std::array<int, 2>> firstDark = blackMatrix.getTopLeftOnBit();
  const std::optional<std::array<int, 2>> lastDark = blackMatrix.getBottomRightOnBit();
  if (!firstDark || !lastDark) {
    return {};
  }
  // The symbol stands upright between its outermost dark pixels.
  const auto left = static_cast<float>((*firstDark)[0]);
  const auto top = static_cast<float>((*firstDark)[1]);
  const auto right = static_cast<float>((*lastDark)[0] + 1);
  const auto bottom = static_cast<float>((*lastDark)[1] + 1);
  if (done.contains((left + right) / 2.0f, (top + bottom) / 2.0f)) {
    return {};
  }
  TDecodeHints pure;
  pure.put(TDecodeHintType::PURE_BARCODE);
  std::unique_ptr<TReadResult> result = FReader.decode(image, &pure);
  if (!result) {
    return {};
  }
  std::vector<Scan::TFoundSymbol> found;
  found.push_back({std::move(result), Quadrilateral{Point{left, top}, Point{right, top},
                                                    Point{right, bottom}, Point{left, bottom}}});
  return found;
}

}  // namespace tavoli::Datamatrix
