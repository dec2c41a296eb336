/*
 * Reads PDF417 symbols in passes that cost more as they go, each meant for what the one before
 * left unread. readSymbols gathers reads from the pixel rows, and readRows decodes them, then
 * tries slanted lines and at last the greyscale. If that finds nothing and the request allows it,
 * readGreyStarts begins from start patterns found in the greyscale. All passes go through
 * decodeSymbols, which adds to one shared `found` list, so that list both stops repeats and counts
 * towards the limit. The member buffers are refilled on each call, and makeResult turns a located
 * symbol into the public result.
 */
#include "engine/Pdf417/PDF417Reader.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/BinaryBitmap.h"
#include "engine/Pdf417/Internal/Decoder.h"
#include "engine/Pdf417/Internal/GreyRows.h"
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
  // The limit of 1 ends the work at the first symbol decoded. greyStarts keeps its default of
  // false, so the greyscale serves here only to reread symbols that failed.
  std::vector<TLocatedSymbol> symbols =
      readSymbols(*matrix, TReadRequest{&image.LuminanceSource(), hints, 1, nullptr, nullptr});
  return symbols.empty() ? nullptr : makeResult(symbols.front());
}

namespace {

// Whether (x, y) lies in the box around a symbol's corners.
bool inside(const TPDF417Reader::TLocatedSymbol& symbol, float x, float y) {
  // The box is upright and includes its border, so for a tilted symbol it covers more than the
  // symbol itself.
  float left = symbol.corners[0][0];
  float right = left;
  float top = symbol.corners[0][1];
  float bottom = top;
  for (const auto& corner : symbol.corners) {
    left = std::min(left, corner[0]);
    right = std::max(right, corner[0]);
    top = std::min(top, corner[1]);
    bottom = std::max(bottom, corner[1]);
  }
  return x >= left && x <= right && y >= top && y <= bottom;
}

}  // namespace

bool TPDF417Reader::decodeSymbols(const std::vector<Internal::TRowRead>& reads, int width,
                                  const TReadRequest& request, std::vector<TLocatedSymbol>& found,
                                  std::vector<std::vector<Internal::TRowRead>>* undecoded) {
  const std::vector<Internal::TSymbolGrid> grids = Internal::assembleSymbols(reads, width);
  // Counted before any grid is skipped, so symbols already read still count and readRows does not
  // take them for rows that made up nothing.
  FGrids = grids.size();
  for (const Internal::TSymbolGrid& grid : grids) {
    float cx = 0;
    float cy = 0;
    for (const auto& corner : grid.corners) {
      cx += corner[0] / 4;
      cy += corner[1] / 4;
    }
    // The centre is the mean of the four corners. Testing it before decoding spares the error
    // correction for a symbol that an earlier pass, or a larger group in this one, has already
    // given.
    if ((request.done != nullptr && request.done->contains(cx, cy)) ||
        std::any_of(found.begin(), found.end(),
                    [cx, cy](const TLocatedSymbol& s) { return inside(s, cx, cy); })) {
      continue;
    }
    std::unique_ptr<TDecoderResult> decoded = Internal::decodeGrid(grid, request.hints);
    if (!decoded) {
      if (undecoded != nullptr) {
        undecoded->emplace_back();
        // grid.reads holds positions in `reads`, so this has to be the same vector that
        // assembleSymbols was given. The reads are copied, and the list does not depend on that
        // buffer afterwards.
        for (const std::size_t i : grid.reads) {
          undecoded->back().push_back(reads[i]);
        }
      }
      continue;
    }
    found.push_back(TLocatedSymbol{std::move(decoded), grid.corners, grid.rows, grid.columns});
    // `found` carries over from earlier passes, so the limit covers the whole request and not one
    // pass. With a limit of 0 the loop runs through all grids.
    if (request.limit != 0 && found.size() >= request.limit) {
      return true;
    }
  }
  return false;
}

namespace {

// Whether the row is one the request asks to read.
bool wanted(const TPDF417Reader::TReadRequest& request, int y, int height) {
  // A mask whose size differs from the matrix height is ignored and every row is read; this check
  // also keeps the index below in range.
  return request.rows == nullptr || request.rows->size() != static_cast<std::size_t>(height) ||
         (*request.rows)[static_cast<std::size_t>(y)] != 0;
}

}  // namespace

bool TPDF417Reader::readRows(const Common::TBitMatrix& matrix, const TReadRequest& request,
                             const TLuminanceSource* luminances,
                             std::vector<TLocatedSymbol>& found) {
  FUndecoded.clear();
  if (decodeSymbols(FReads, matrix.width(), request, found, &FUndecoded)) {
    return true;
  }
  // What the pixel rows left unread, read again along the symbols' own rows; rows that made
  // up no symbol at all may be a symbol's too, crossed at a slant.
  if (!FUndecoded.empty() || FGrids == 0) {
    // FSlanted has to be emptied first, as rereadSlanted appends.
    FSlanted.clear();
    Internal::rereadSlanted(matrix, FReads, FSlanted, FRuns);
    // FUndecoded is not cleared in between, so the greyscale pass gets the failed pixel-row reads
    // as well as the failed slanted ones. A symbol the slanted lines did decode stays listed too,
    // but its grey reads are skipped when their centre falls inside the symbol found.
    if (decodeSymbols(FSlanted, matrix.width(), request, found, &FUndecoded)) {
      return true;
    }
  }
  if (FUndecoded.empty() || luminances == nullptr) {
    return false;
  }
  // The symbols that did not decode, read again from the greyscale.
  FGreyReads.clear();
  // The grey reads of all failed symbols go into one buffer, and decodeSymbols groups them afresh.
  for (const std::vector<Internal::TRowRead>& symbol : FUndecoded) {
    Internal::rereadGrey(*luminances, symbol, FGreyReads, FGreyBuffers);
  }
  // This is the last pass over these reads, so failures are not collected.
  return decodeSymbols(FGreyReads, matrix.width(), request, found, nullptr);
}

void TPDF417Reader::readGreyStarts(const Common::TBitMatrix& matrix, const TReadRequest& request,
                                   const TLuminanceSource& luminances,
                                   std::vector<TLocatedSymbol>& found) {
  // FUndecoded serves here as a working list of start edges; what readRows left in it is no longer
  // needed.
  FUndecoded.clear();
  Internal::squareToEdge(FGreyStarts, FUndecoded);
  // One edge at a time, so reaching the limit spares the greyscale reading of the rest. Passing
  // nullptr for the failures matters as well: adding them to FUndecoded would change the list this
  // loop walks.
  for (const std::vector<Internal::TRowRead>& symbol : FUndecoded) {
    FGreyReads.clear();
    Internal::rereadGrey(luminances, symbol, FGreyReads, FGreyBuffers, 1);
    if (decodeSymbols(FGreyReads, matrix.width(), request, found, nullptr)) {
      return;
    }
  }
}

std::vector<TPDF417Reader::TLocatedSymbol> TPDF417Reader::readSymbols(
    const Common::TBitMatrix& matrix, const TReadRequest& request) {
  std::vector<TLocatedSymbol> found;
  const TLuminanceSource* luminances = request.luminances;
  // Rows and columns found in the matrix are used directly as greyscale positions, so a source of
  // another size is treated as if none was given.
  if (luminances != nullptr &&
      (luminances->Width() != matrix.width() || luminances->Height() != matrix.height())) {
    luminances = nullptr;
  }
  // The greyscale's start patterns are gathered from the same runs, used only if nothing reads.
  const bool greyStarts = luminances != nullptr && request.greyStarts;
  // Clearing keeps the memory, so a reader used for many pictures seldom has to allocate again.
  FReads.clear();
  FGreyStarts.clear();
  for (int y = 0; y < matrix.height(); ++y) {
    if (!wanted(request, y, matrix.height())) {
      continue;
    }
    // Each row is read in both directions, which also catches symbols that are upside down or
    // mirrored. FRuns is overwritten by the second direction, so everything that needs the runs of
    // the first has to happen within the same turn.
    for (const bool mirrored : {false, true}) {
      Internal::rowRuns(matrix, y, mirrored, FRuns);
      Internal::readRow(FRuns, y, mirrored, FReads);
      if (greyStarts) {
        Internal::findGreyStarts(*luminances, FRuns, y, mirrored, FGreyStarts, FGreyBuffers);
      }
    }
  }
  // True means the limit was reached. Otherwise `found` may still hold symbols, and the check
  // below looks at it before trying further.
  if (!FReads.empty() && readRows(matrix, request, luminances, found)) {
    return found;
  }
  // Start patterns the black matrix does not show, where nothing else was read: modules under
  // about two pixels.
  if (found.empty() && greyStarts) {
    // greyStarts is set only with a usable source, so the pointer is not null here.
    readGreyStarts(matrix, request, *luminances, found);
  }
  return found;
}

// `symbol.decoded` must be set, as it is for every symbol decodeSymbols adds. The symbol is only
// read, so the caller keeps it.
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
  // Fields are joined as name=value pairs with semicolons, starting for example with
  // "rows=10;columns=4".
  std::string extra =
      "rows=" + std::to_string(symbol.rows) + ";columns=" + std::to_string(symbol.columns);
  // The cast gives nullptr when the decoder attached no macro data, and the text then ends after
  // the columns.
  if (const auto* macro = dynamic_cast<const Internal::TMacroData*>(decoded.Other())) {
    extra += ";segmentIndex=" + std::to_string(macro->segmentIndex);
    extra += ";fileId=" + macro->fileId;
    extra += std::string(";lastSegment=") + (macro->lastSegment ? "1" : "0");
    // A negative number marks a field the symbol did not carry, while 0 is a real value and is
    // written. Text fields count as missing when empty.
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
