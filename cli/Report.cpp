/*
 * Turns a file's outcome into output, either plain lines written to the two streams or JSON
 * objects returned for the caller to write. Both forms give one entry per symbol and treat a
 * failed file and one without symbols as cases of their own. Plain text goes through escapeText()
 * unless the raw style is chosen, so that control characters in a symbol do not reach the
 * terminal; JSON keeps the text as it is and adds the bytes in hex.
 */
#include "cli/Report.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include <tavoli/BarcodeFormat.h>

namespace tavoli::cli {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// High half first and always two digits, so 0x0A gives "0a" and toHex() output splits back into
// bytes without separators.
void appendHex(std::uint8_t byte, std::string& out) {
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

std::string toHex(std::span<const std::uint8_t> bytes) {
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    appendHex(byte, hex);
  }
  return hex;
}

// The length of the well-formed UTF-8 sequence that starts at text[i] (a byte of 0x80 or more),
// or 0 when it is not one: no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&text](std::size_t at) {
    return static_cast<std::uint8_t>(text[at]);
  };
  const std::uint8_t lead = byte(i);
  std::size_t length = 0;
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms of ASCII characters.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // The range of the second byte carries the special cases. After 0xE0 anything below 0xA0 would
    // be overlong, and after 0xED anything above 0x9F would be a surrogate.
    low = lead == 0xE0 ? 0xA0 : 0x80;
    high = lead == 0xED ? 0x9F : 0xBF;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // Likewise, after 0xF0 a byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
    // would pass U+10FFFF.
    low = lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  // The length test comes first, so a sequence cut off at the end of the text is rejected before a
  // byte past it is read.
  if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) {
    return 0;
  }
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
      return 0;
    }
  }
  return length;
}

nlohmann::json toJson(const Point& point) {
  return {point.x, point.y};
}

// Holds only what the symbol has: empty strings, a zero orientation and missing segments leave
// their keys out, so the result may be an empty object but is never null.
nlohmann::json metadataOf(const Barcode& barcode) {
  nlohmann::json metadata = nlohmann::json::object();
  const auto text = [&metadata](const char* key, const std::string& value) {
    if (!value.empty()) {
      metadata[key] = value;
    }
  };
  text("ERROR_CORRECTION_LEVEL", barcode.ecLevel);
  text("PDF417_EXTRA_METADATA", barcode.pdf417Metadata);
  // Upright symbols carried no orientation before the angle became a field of every symbol.
  if (barcode.orientation != 0) {
    metadata["ORIENTATION"] = barcode.orientation;
  }
  if (!barcode.byteSegments.empty()) {
    nlohmann::json segments = nlohmann::json::array();
    for (const auto& segment : barcode.byteSegments) {
      segments.push_back(toHex(segment));
    }
    metadata["BYTE_SEGMENTS"] = std::move(segments);
  }
  text("UPC_EAN_EXTENSION", barcode.addOn);
  text("ISSUE_NUMBER", barcode.issueNumber);
  text("SUGGESTED_PRICE", barcode.suggestedPrice);
  text("POSSIBLE_COUNTRY", barcode.possibleCountry);
  return metadata;
}

// A part: its place from 1, the parts in all and the parity; a joined message: the parts it
// joins in place of its own place.
nlohmann::json structuredAppendOf(const StructuredAppend& append) {
  nlohmann::json object = nlohmann::json::object();
  // An empty list marks a single part, so exactly one of "index" and "joined" is present.
  if (append.joinedParts.empty()) {
    object["index"] = append.index;
  } else {
    object["joined"] = append.joinedParts;
  }
  object["total"] = append.total;
  object["parity"] = append.parity;
  return object;
}

// "orientation" is written here even when it is 0, unlike its copy in the metadata.
// "structuredAppend" and "charsetFallback" appear only when they apply, so readers must treat a
// missing key as "no".
nlohmann::json toJson(const std::string& file, const Barcode& barcode) {
  nlohmann::json object;
  object["file"] = file;
  object["format"] = barcodeFormatName(barcode.format);
  object["text"] = barcode.text;
  object["rawBytes"] = toHex(barcode.bytes);
  nlohmann::json points = nlohmann::json::array();
  for (const Point& point : barcode.points) {
    points.push_back(toJson(point));
  }
  object["points"] = std::move(points);
  nlohmann::json position = nlohmann::json::array();
  for (const Point& corner : barcode.position) {
    position.push_back(toJson(corner));
  }
  object["position"] = std::move(position);
  object["orientation"] = barcode.orientation;
  object["symbologyIdentifier"] = barcode.symbologyIdentifier;
  object["gs1"] = barcode.gs1;
  if (barcode.structuredAppend) {
    object["structuredAppend"] = structuredAppendOf(*barcode.structuredAppend);
  }
  if (barcode.characterSetFallback) {
    object["charsetFallback"] = true;
  }
  object["metadata"] = metadataOf(barcode);
  return object;
}

}  // namespace

// Keeps well-formed UTF-8 and makes everything else visible. The backslash is doubled as well, so
// a real line break ("\n") stays distinct from a backslash followed by an n ("\\n").
std::string escapeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<std::uint8_t>(utf8[i]);
    if (byte >= 0x80) {
      const std::size_t length = utf8SequenceLength(utf8, i);
      // U+0080–U+009F are C1 controls (CSI among them), which some terminals obey.
      const bool control =
          length == 2 && byte == 0xC2 && static_cast<std::uint8_t>(utf8[i + 1]) <= 0x9F;
      if (length == 0 || control) {
        out += "\\x";
        appendHex(byte, out);
        // Steps over one byte only, so scanning resumes at the very next one. U+0085, stored as C2
        // 85, comes out as "\xc2\x85": the second byte, now on its own, is no valid lead and is
        // escaped in its turn.
        ++i;
      } else {
        out.append(utf8.substr(i, length));
        i += length;
      }
      continue;
    }
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          appendHex(byte, out);
        } else {
          out += static_cast<char>(byte);
        }
    }
    ++i;
  }
  return out;
}

void printPlain(const FileOutcome& outcome, bool severalFiles, PlainStyle style, std::ostream& out,
                std::ostream& err) {
  // Has to precede the empty check, since a failed outcome has no symbols either and would be
  // reported as unreadable.
  if (outcome.failed()) {
    err << outcome.file << ": " << outcome.error << '\n';
    return;
  }
  if (outcome.barcodes.empty()) {
    err << outcome.file << ": Unreadable!\n";
    return;
  }
  for (std::size_t i = 0; i < outcome.barcodes.size(); ++i) {
    const Barcode& barcode = outcome.barcodes[i];
    if (style == PlainStyle::Raw) {
      // Raw style writes the text unescaped, without file name, format or add-on.
      out << barcode.text << '\n';
      continue;
    }
    // A file of several pages is named even when it is the only input, as in "scan.tif[page 3]: ".
    // pages runs parallel to barcodes, hence the shared index.
    if (outcome.pageCount > 1) {
      out << outcome.file << "[page " << outcome.pages[i] << "]: ";
    } else if (severalFiles) {
      out << outcome.file << ": ";
    }
    out << barcodeFormatName(barcode.format) << ": " << escapeText(barcode.text);
    if (!barcode.addOn.empty()) {
      out << ' ' << escapeText(barcode.addOn);
    }
    out << '\n';
  }
}

std::vector<nlohmann::json> toJsonLines(const FileOutcome& outcome) {
  std::vector<nlohmann::json> lines;
  // Such a file still gets one line, so it does not vanish from the output:
  // {"file":"a.png","text":null} when nothing was found, or an "error" key in place of "text".
  if (outcome.failed() || outcome.barcodes.empty()) {
    nlohmann::json object;
    object["file"] = outcome.file;
    if (outcome.failed()) {
      object["error"] = outcome.error;
    } else {
      object["text"] = nullptr;
    }
    lines.push_back(std::move(object));
    return lines;
  }
  lines.reserve(outcome.barcodes.size());
  for (std::size_t i = 0; i < outcome.barcodes.size(); ++i) {
    nlohmann::json line = toJson(outcome.file, outcome.barcodes[i]);
    if (outcome.pageCount > 1) {
      line["page"] = outcome.pages[i];
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace tavoli::cli
