#include "engine/Pdf417/PDF417Reader.h"

#include <string>
#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/Pdf417/Internal/Decoder.h"
#include "engine/Pdf417/Internal/MacroData.h"
#include "engine/Pdf417/Internal/RowRuns.h"
#include "engine/Pdf417/Internal/SlantedRows.h"
#include "engine/Pdf417/Internal/SymbolGrid.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultMetadataType.h"
#include "engine/ResultPointImplementation.h"

namespace tavoli::Pdf417 {

std::unique_ptr<TReadResult> TPDF417Reader::decode(TBinaryBitmap& image) {
  return decode(image, nullptr);
}

std::unique_ptr<TReadResult> TPDF417Reader::decode(TBinaryBitmap& image,
                                                   const TDecodeHints* hints) {
  const Common::TBitMatrix* matrix = image.BlackMatrix();
  if (matrix == nullptr) {
    return nullptr;
  }
  std::vector<TLocatedSymbol> symbols = readSymbols(*matrix, hints, 1, {});
  return symbols.empty() ? nullptr : makeResult(symbols.front());
}

std::vector<TPDF417Reader::TLocatedSymbol> TPDF417Reader::readSymbols(
    const Common::TBitMatrix& matrix, const TDecodeHints* hints, std::size_t limit,
    const std::vector<std::uint8_t>& rows) {
  std::vector<TLocatedSymbol> found;
  FReads.clear();
  const bool focused = rows.size() == static_cast<std::size_t>(matrix.height());
  for (int y = 0; y < matrix.height(); ++y) {
    if (focused && rows[static_cast<std::size_t>(y)] == 0) {
      continue;
    }
    for (const bool mirrored : {false, true}) {
      Internal::rowRuns(matrix, y, mirrored, FRuns);
      Internal::readRow(FRuns, y, mirrored, FReads);
    }
  }
  if (FReads.empty()) {
    return found;
  }
  Internal::rereadSlanted(matrix, FReads, FRuns);
  for (const Internal::TSymbolGrid& grid : Internal::assembleSymbols(FReads, matrix.width())) {
    std::unique_ptr<TDecoderResult> decoded = Internal::decodeGrid(grid, hints);
    if (!decoded) {
      continue;
    }
    found.push_back(TLocatedSymbol{std::move(decoded), grid.corners, grid.rows, grid.columns});
    if (limit != 0 && found.size() >= limit) {
      break;
    }
  }
  return found;
}

std::unique_ptr<TReadResult> TPDF417Reader::makeResult(const TLocatedSymbol& symbol) {
  const TDecoderResult& decoded = *symbol.decoded;
  std::vector<IResultPointPtr> points;
  for (const auto& corner : symbol.corners) {
    points.push_back(std::make_shared<TResultPoint>(corner[0], corner[1]));
  }
  auto result = std::make_unique<TReadResult>(decoded.Text(), decoded.RawBytes(), std::move(points),
                                              TBarcodeFormat::PDF_417);
  if (decoded.ByteSegments()) {
    result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                        TResultMetaData::CreateByteSegmentsMetadata(decoded.ByteSegments()));
  }
  result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                      TResultMetaData::CreateStringMetadata(decoded.ECLevel()));
  result->putMetadata(TResultMetadataType::SYMBOLOGY_IDENTIFIER,
                      TResultMetaData::CreateStringMetadata(decoded.SymbologyIdentifier()));
  std::string extra =
      "rows=" + std::to_string(symbol.rows) + ";columns=" + std::to_string(symbol.columns);
  if (const auto* macro = dynamic_cast<const Internal::TMacroData*>(decoded.Other())) {
    extra += ";segmentIndex=" + std::to_string(macro->segmentIndex);
    extra += ";fileId=" + macro->fileId;
    extra += std::string(";lastSegment=") + (macro->lastSegment ? "1" : "0");
    if (macro->segmentCount >= 0) {
      extra += ";segmentCount=" + std::to_string(macro->segmentCount);
    }
    if (!macro->fileName.empty()) {
      extra += ";fileName=" + macro->fileName;
    }
    if (macro->timeStamp >= 0) {
      extra += ";timeStamp=" + std::to_string(macro->timeStamp);
    }
    if (!macro->sender.empty()) {
      extra += ";sender=" + macro->sender;
    }
    if (!macro->addressee.empty()) {
      extra += ";addressee=" + macro->addressee;
    }
    if (macro->fileSize >= 0) {
      extra += ";fileSize=" + std::to_string(macro->fileSize);
    }
    if (macro->checksum >= 0) {
      extra += ";checksum=" + std::to_string(macro->checksum);
    }
  }
  result->putMetadata(TResultMetadataType::PDF417_EXTRA_METADATA,
                      TResultMetaData::CreateStringMetadata(extra));
  return result;
}

}  // namespace tavoli::Pdf417
