/*
 * Recognises symbols that carry one part of a longer message and puts complete messages together.
 * sequencePart reduces both formats to the same index, count and parity, taken from the integer
 * metadata of a QR Code or the field string of a PDF417 symbol. joinSequences groups symbols by
 * count and parity, and builds a new result only when each index has a symbol. The input symbols
 * are read, never changed or moved.
 */
#include "engine/Scan/StructuredAppend.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/ResultMetaData.h"
#include "engine/Scan/Outline.h"

namespace tavoli::Scan {
namespace {

// No metadata, no entry of this type and an entry that is not an integer all give nullopt, so the
// caller needs one test.
std::optional<int> integerMetadata(const TReadResult& result, TResultMetadataType type) {
  const TResultMetaData* meta = result.ResultMetaData();
  if (meta == nullptr) {
    return std::nullopt;
  }
  const auto it = meta->find(type);
  if (it == meta->end()) {
    return std::nullopt;
  }
  const auto* value = dynamic_cast<const TIntegerMetadata*>(it->second.get());
  return value == nullptr ? std::nullopt : std::optional<int>(value->Value());
}

// A field of the PDF417 metadata string ("rows=…;columns=…;segmentIndex=…;…"); empty when
// absent.
std::string pdf417Field(const std::string& extra, std::string_view name) {
  // The leading semicolon, put before the string as well, lets a name match only at the start of a
  // field, the first field included.
  const std::string key = ";" + std::string(name) + "=";
  const std::size_t at = (";" + extra).find(key);
  if (at == std::string::npos) {
    return {};
  }
  // The match offset counts the added semicolon, hence the less one. For "columns" in
  // "rows=3;columns=4" the match is at 7 and the key is 9 long, so the value begins at 15.
  const std::size_t begin = at + key.size() - 1;
  const std::size_t end = extra.find(';', begin);
  return extra.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Gives -1 for whatever is not one to six decimal digits; the length limit keeps std::stoi from
// overflowing.
int smallNumber(const std::string& digits) {
  if (digits.empty() || digits.size() > 6 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return -1;
  }
  return std::stoi(digits);
}

// A Macro PDF417 segment: its index, the segment count it states (or, for the last segment,
// its index + 1), and its file ID folded into the parity that keeps files apart.
std::optional<TSequencePart> macroPdf417Part(const TReadResult& result) {
  const TResultMetaData* meta = result.ResultMetaData();
  if (meta == nullptr) {
    return std::nullopt;
  }
  const auto it = meta->find(TResultMetadataType::PDF417_EXTRA_METADATA);
  const auto* value =
      it == meta->end() ? nullptr : dynamic_cast<const TStringMetadata*>(it->second.get());
  if (value == nullptr) {
    return std::nullopt;
  }
  const std::string& extra = value->Value();
  const int index = smallNumber(pdf417Field(extra, "segmentIndex"));
  int count = smallNumber(pdf417Field(extra, "segmentCount"));
  // The flag counts only when no usable count is stated: index 2 marked last makes a count of 3. A
  // missing index gives 0 here and is rejected below.
  if (count < 0 && pdf417Field(extra, "lastSegment") == "1") {
    count = index + 1;
  }
  if (index < 0 || count < 2 || index >= count) {
    return std::nullopt;
  }
  // The mask keeps the hash within a non-negative int. std::hash promises equal results only
  // within one run of the program, so this parity must not be stored.
  return TSequencePart{
      index, count,
      static_cast<int>(std::hash<std::string>{}(pdf417Field(extra, "fileId")) & 0x7FFFFFFF)};
}

}  // namespace

std::optional<TSequencePart> sequencePart(const TReadResult& result) {
  if (result.format() == TBarcodeFormat::PDF_417) {
    return macroPdf417Part(result);
  }
  if (result.format() != TBarcodeFormat::QR_CODE) {
    return std::nullopt;
  }
  const std::optional<int> sequence =
      integerMetadata(result, TResultMetadataType::STRUCTURED_APPEND_SEQUENCE);
  const std::optional<int> parity =
      integerMetadata(result, TResultMetadataType::STRUCTURED_APPEND_PARITY);
  if (!sequence || !parity || *sequence < 0 || *sequence > 0xFF) {
    return std::nullopt;
  }
  // A sequence value of 0x12 gives index 1 and count 3, the second of three parts.
  const TSequencePart part{*sequence >> 4, (*sequence & 0x0F) + 1, *parity};
  // A "sequence" of one is a plain symbol; an index past the count is damage.
  if (part.count < 2 || part.index >= part.count) {
    return std::nullopt;
  }
  return part;
}

std::vector<TFoundSymbol> joinSequences(const std::vector<TFoundSymbol>& symbols) {
  std::vector<TFoundSymbol> joined;
  std::vector<std::pair<int, int>> done;  // (count, parity) of sequences already looked at
  for (std::size_t first = 0; first < symbols.size(); ++first) {
    const std::optional<TSequencePart> head =
        symbols[first].result ? sequencePart(*symbols[first].result) : std::nullopt;
    if (!head ||
        std::find(done.begin(), done.end(), std::pair(head->count, head->parity)) != done.end()) {
      continue;
    }
    // Noted before the parts are gathered, so an incomplete sequence is not searched again from
    // its later parts.
    done.emplace_back(head->count, head->parity);
    // The first symbol found for each index of this sequence.
    std::vector<const TFoundSymbol*> parts(static_cast<std::size_t>(head->count), nullptr);
    // Nothing before `first` can belong here: an earlier part would have been the head and entered
    // the pair in `done`.
    for (std::size_t i = first; i < symbols.size(); ++i) {
      if (!symbols[i].result) {
        continue;
      }
      const std::optional<TSequencePart> part = sequencePart(*symbols[i].result);
      if (part && part->count == head->count && part->parity == head->parity) {
        // sequencePart guarantees index < count, and the counts are equal, so the slot exists. The
        // slots point into `symbols`, which must stay unchanged while they are used.
        const TFoundSymbol*& slot = parts[static_cast<std::size_t>(part->index)];
        if (slot == nullptr) {
          slot = &symbols[i];
        }
      }
    }
    if (std::find(parts.begin(), parts.end(), nullptr) != parts.end()) {
      continue;
    }
    std::string text;
    std::vector<std::uint8_t> bytes;
    std::vector<Quadrilateral> outlines;
    for (const TFoundSymbol* part : parts) {
      text += part->result->text();
      const std::vector<std::uint8_t>& partBytes = part->result->rawBytes();
      bytes.insert(bytes.end(), partBytes.begin(), partBytes.end());
      outlines.push_back(part->position);
    }
    // The lead is the part with index 0, which need not be the one found first.
    const TReadResult& lead = *parts.front()->result;
    auto result = std::make_unique<TReadResult>(std::move(text), std::move(bytes),
                                                lead.resultPoints(), lead.format());
    result->putAllMetaData(lead.ResultMetaData());
    // These are places in the sequence, 0 to count - 1, not positions in `symbols`.
    std::vector<int> indices(parts.size());
    for (std::size_t i = 0; i < indices.size(); ++i) {
      indices[i] = static_cast<int>(i);
    }
    joined.push_back({std::move(result), boundingOutline(outlines), std::move(indices)});
  }
  return joined;
}

}  // namespace tavoli::Scan
