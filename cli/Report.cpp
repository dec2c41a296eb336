#include "cli/Report.h"

#include <cstdint>
#include <span>
#include <string>

#include "engine/BarcodeFormat.h"
#include "engine/ResultMetaData.h"
#include "engine/ResultMetadataType.h"

namespace tavoli::cli {
namespace {

std::string toHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

nlohmann::json metadataValue(const IMetaData& value) {
  if (const auto* text = dynamic_cast<const TStringMetadata*>(&value)) {
    return text->Value();
  }
  if (const auto* number = dynamic_cast<const TIntegerMetadata*>(&value)) {
    return number->Value();
  }
  if (const auto* segments = dynamic_cast<const TByteSegmentsMetadata*>(&value)) {
    nlohmann::json list = nlohmann::json::array();
    if (segments->Value()) {
      for (const auto& segment : *segments->Value()) {
        list.push_back(toHex(segment));
      }
    }
    return list;
  }
  return nullptr;
}

}  // namespace

void printPlain(const FileOutcome& outcome, bool severalFiles, std::ostream& out,
                std::ostream& err) {
  if (outcome.failed()) {
    err << outcome.file << ": " << outcome.error << '\n';
  } else if (!outcome.result) {
    err << outcome.file << ": Unreadable!\n";
  } else if (severalFiles) {
    out << outcome.file << ": " << outcome.result->text() << '\n';
  } else {
    out << outcome.result->text() << '\n';
  }
}

nlohmann::json toJson(const FileOutcome& outcome) {
  nlohmann::json object;
  object["file"] = outcome.file;
  if (outcome.failed()) {
    object["error"] = outcome.error;
    return object;
  }
  if (!outcome.result) {
    object["text"] = nullptr;
    return object;
  }
  const TReadResult& result = *outcome.result;
  object["format"] = barcodeFormatName(result.format());
  object["text"] = result.text();
  object["rawBytes"] = toHex(result.rawBytes());
  nlohmann::json points = nlohmann::json::array();
  for (const IResultPointPtr& point : result.resultPoints()) {
    if (point) {
      points.push_back({point->x(), point->y()});
    }
  }
  object["points"] = std::move(points);
  nlohmann::json metadata = nlohmann::json::object();
  if (const TResultMetaData* values = result.ResultMetaData()) {
    for (const auto& [type, value] : *values) {
      if (value) {
        metadata[std::string(resultMetadataTypeName(type))] = metadataValue(*value);
      }
    }
  }
  object["metadata"] = std::move(metadata);
  return object;
}

}  // namespace tavoli::cli
