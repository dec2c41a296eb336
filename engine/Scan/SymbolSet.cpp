#include "engine/Scan/SymbolSet.h"

#include <algorithm>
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
  // The rest of a linear symbol lies above or below the rows read before, within reach.
  const Quadrilateral around = grownOutline(a.position, 0.0f, reach);
  return std::any_of(b.position.begin(), b.position.end(),
                     [&](const Point& p) { return insideOutline(around, p.x, p.y); });
}

bool TSymbolSet::add(TFoundSymbol symbol, float reach) {
  if (!symbol.result) {
    return false;
  }
  if (std::any_of(FSymbols.begin(), FSymbols.end(),
                  [&](const TFoundSymbol& held) { return sameSymbol(held, symbol, reach); })) {
    return false;
  }
  FSymbols.push_back(std::move(symbol));
  return true;
}

}  // namespace tavoli::Scan
