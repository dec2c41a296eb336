/*
 * Looks up one constant table by linear search in both directions, so a format and its name stay
 * in step. NONE has no row: its text comes from the fallback for a failed search, and searching
 * for that text finds nothing.
 */
#include "engine/BarcodeFormat.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Platform/AsciiCase.h"

namespace tavoli {
namespace {

// The row count is stated by hand and must grow with the list. Too large a count would add entries
// of format 0 with an empty name, and NONE would then match one of those.
constexpr std::array<std::pair<TBarcodeFormat, std::string_view>, 16> kNames{{
    {TBarcodeFormat::CODABAR, "CODABAR"},
    {TBarcodeFormat::CODE_39, "CODE_39"},
    {TBarcodeFormat::CODE_93, "CODE_93"},
    {TBarcodeFormat::CODE_128, "CODE_128"},
    {TBarcodeFormat::DATABAR, "DATABAR"},
    {TBarcodeFormat::DATABAR_EXPANDED, "DATABAR_EXPANDED"},
    {TBarcodeFormat::DATABAR_LIMITED, "DATABAR_LIMITED"},
    {TBarcodeFormat::DATA_MATRIX, "DATA_MATRIX"},
    {TBarcodeFormat::EAN_8, "EAN_8"},
    {TBarcodeFormat::EAN_13, "EAN_13"},
    {TBarcodeFormat::ITF, "ITF"},
    {TBarcodeFormat::PDF_417, "PDF_417"},
    {TBarcodeFormat::QR_CODE, "QR_CODE"},
    {TBarcodeFormat::UPC_A, "UPC_A"},
    {TBarcodeFormat::UPC_E, "UPC_E"},
    {TBarcodeFormat::UPC_EAN_EXTENSION, "UPC_EAN_EXTENSION"},
}};

}  // namespace

// The view refers to a string literal, so it stays valid however long the caller keeps it.
std::string_view barcodeFormatName(TBarcodeFormat format) noexcept {
  const auto* it = std::find_if(kNames.begin(), kNames.end(),
                                [format](const auto& entry) { return entry.first == format; });
  return it == kNames.end() ? std::string_view("NONE") : it->second;
}

std::optional<TBarcodeFormat> barcodeFormatFromName(std::string_view name) noexcept {
  const auto* it = std::find_if(kNames.begin(), kNames.end(), [name](const auto& entry) {
    return Platform::equalsIgnoringAsciiCase(entry.second, name);
  });
  if (it == kNames.end()) {
    return std::nullopt;
  }
  return it->first;
}

}  // namespace tavoli
