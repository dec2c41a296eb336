// One symbol read from a picture.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tavoli/BarcodeFormat.h"

namespace tavoli {

// A position in picture pixels: x to the right, y down, (0, 0) the top-left pixel's corner.
struct Point {
  float x = 0.0f;
  float y = 0.0f;

  friend bool operator==(const Point&, const Point&) = default;
};

// Four corners of a symbol, clockwise from the symbol's own top-left (as it is printed, whatever
// its turn in the picture).
using Quadrilateral = std::array<Point, 4>;

// Where a symbol stands in a sequence of linked symbols (QR Code structured append).
struct StructuredAppend {
  int index = 0;   // this symbol's place, from 1; 0 for a message joined from every part
  int total = 0;   // symbols in the sequence
  int parity = 0;  // the sequence's parity byte, the same in every part
  // For a message joined from every part: the indices joined (from 1), in order; empty for a
  // single part.
  std::vector<int> joinedParts;
};

// A value: everything the reader learnt about one symbol.
struct Barcode {
  BarcodeFormat format = BarcodeFormat::NONE;
  // The decoded text (UTF-8).
  std::string text;
  // The symbol's data codewords or bytes as the format defines them.
  std::vector<std::uint8_t> bytes;
  // The symbol's outline; a linear symbol's spans the rows it was read on.
  Quadrilateral position{};
  // The reader's own reference points (finder patterns, guard ends), in picture pixels.
  std::vector<Point> points;
  // The angle of the symbol's top edge, clockwise from the picture's x axis, 0–359 degrees.
  int orientation = 0;

  // Format metadata; empty or absent where the format has none.
  std::string ecLevel;              // QR "L/M/Q/H", Data Matrix, …
  std::string addOn;                // EAN/UPC 2- or 5-digit add-on
  std::string symbologyIdentifier;  // "]Q1", "]C1", "]d2", "]E0", …
  // The symbol declares GS1 data (FNC1 first: ]C1, ]Q3, ]Q4, ]d2): the text holds the element
  // strings with no leading separator and one GS (0x1D) after each variable-length field.
  bool gs1 = false;
  std::optional<StructuredAppend> structuredAppend;
  std::vector<std::vector<std::uint8_t>> byteSegments;  // QR/Data Matrix byte-mode segments
  std::string issueNumber;                              // UPC/EAN 2-digit add-on
  std::string suggestedPrice;                           // UPC/EAN 5-digit add-on
  std::string possibleCountry;                          // EAN-13/UPC-A GS1 prefix country
  // PDF417: "rows=R;columns=C", then for a Macro PDF417 segment ";segmentIndex=…;fileId=…;
  // lastSegment=0|1" and the optional fields it carries (segmentCount, fileName, timeStamp,
  // sender, addressee, fileSize, checksum).
  std::string pdf417Metadata;
  // The bytes did not fit the character set the caller asked for, so they were read in the set
  // they look like (UTF-8, Shift JIS or ISO-8859-1).
  bool characterSetFallback = false;
};

}  // namespace tavoli
