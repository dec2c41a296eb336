#include "engine/Scan/SymbolSet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

#include "engine/MultiFormatReader.h"
#include "engine/Scan/Outline.h"

namespace tavoli::Scan {
namespace {

// The family a format's symbols are compared in, and the text as that family writes it: a UPC-A
// symbol is an EAN-13 symbol whose first digit is 0, and both readers report it.
std::pair<TBarcodeFormat, std::string> identity(const TReadResult& result) {
  if (result.format() == TBarcodeFormat::UPC_A) {
    return {TBarcodeFormat::EAN_13, "0" + result.text()};
  }
  return {result.format(), result.text()};
}

// The share of a linear symbol's length its bars stand tall at the least, as printed: a later
// pass may read them that far across from the rows an earlier one read.
constexpr float kLeastBarHeight = 0.25f;
// The share of the shorter of two reads of one symbol that their stretches share along it.
constexpr float kSameStretch = 0.8f;
// Two reads of one symbol run the same way to within about 20 degrees.
constexpr float kParallel = 0.94f;

struct TAxis {
  float ux;
  float uy;
  float length;
};

// A linear outline's reading direction (unit) and length, from its top and bottom edges.
TAxis axisOf(const Quadrilateral& q) {
  const float ux = (q[1].x - q[0].x) + (q[2].x - q[3].x);
  const float uy = (q[1].y - q[0].y) + (q[2].y - q[3].y);
  const float length = std::hypot(ux, uy);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    return {1.0f, 0.0f, 0.0f};
  }
  return {ux / length, uy / length, 0.5f * length};
}

// Whether two reads of a linear symbol with the same text are one symbol: they run the same way
// over the same stretch, and lie across it within `reach` or the least height of its bars.
bool sameBars(const Quadrilateral& a, const Quadrilateral& b, float reach) {
  const TAxis axis = axisOf(a);
  const TAxis other = axisOf(b);
  if (axis.length <= 0.0f || other.length <= 0.0f ||
      std::fabs(axis.ux * other.ux + axis.uy * other.uy) < kParallel) {
    return false;
  }
  const Point ca = outlineCentre(a);
  const Point cb = outlineCentre(b);
  float bMin = HUGE_VALF;
  float bMax = -HUGE_VALF;
  for (const Point& p : b) {
    const float along = (p.x - ca.x) * axis.ux + (p.y - ca.y) * axis.uy;
    bMin = std::min(bMin, along);
    bMax = std::max(bMax, along);
  }
  const float shared = std::min(0.5f * axis.length, bMax) - std::max(-0.5f * axis.length, bMin);
  if (shared < kSameStretch * std::min(axis.length, other.length)) {
    return false;
  }
  const float across = std::fabs((cb.x - ca.x) * -axis.uy + (cb.y - ca.y) * axis.ux);
  return across <= std::max(reach, kLeastBarHeight * axis.length);
}

}  // namespace

bool TSymbolSet::sameSymbol(const TFoundSymbol& a, const TFoundSymbol& b, float reach) {
  if (!a.result || !b.result || identity(*a.result) != identity(*b.result)) {
    return false;
  }
  if (sameSpot(a.position, b.position)) {
    return true;
  }
  if (reach <= 0.0f || !readsRows(a.result->format())) {
    return false;
  }
  // The rest of a linear symbol lies above or below the rows read before.
  return sameBars(a.position, b.position, reach);
}

bool TSymbolSet::add(TFoundSymbol symbol, float reach, std::size_t rank) {
  if (!symbol.result) {
    return false;
  }
  if (std::any_of(FSymbols.begin(), FSymbols.end(),
                  [&](const TFoundSymbol& held) { return sameSymbol(held, symbol, reach); })) {
    return false;
  }
  FSymbols.push_back(std::move(symbol));
  FRanks.push_back(rank);
  return true;
}

std::vector<TFoundSymbol> TSymbolSet::release() {
  std::vector<std::size_t> order(FSymbols.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [this](std::size_t a, std::size_t b) { return FRanks[a] < FRanks[b]; });
  std::vector<TFoundSymbol> ranked;
  ranked.reserve(order.size());
  for (const std::size_t i : order) {
    ranked.push_back(std::move(FSymbols[i]));
  }
  FSymbols.clear();
  FRanks.clear();
  return ranked;
}

}  // namespace tavoli::Scan
