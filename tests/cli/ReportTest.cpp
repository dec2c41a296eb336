#include "cli/Report.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ResultPointImplementation.h"

namespace tavoli::cli {
namespace {

FileOutcome decoded(std::string file, std::string text) {
  auto result = std::make_unique<TReadResult>(
      std::move(text), std::vector<std::uint8_t>{0x40, 0xAB, 0x0F},
      std::vector<IResultPointPtr>{TResultPointHelpers::CreateResultPoint(1.5f, 2.0f),
                                   TResultPointHelpers::CreateResultPoint(10.0f, -3.25f)},
      TBarcodeFormat::QR_CODE);
  auto segments = std::make_shared<TByteSegments>();
  segments->Add({0xC3, 0xA9});
  result->putMetadata(TResultMetadataType::ERROR_CORRECTION_LEVEL,
                      TResultMetaData::CreateStringMetadata("M"));
  result->putMetadata(TResultMetadataType::STRUCTURED_APPEND_SEQUENCE,
                      TResultMetaData::CreateIntegerMetadata(17));
  result->putMetadata(TResultMetadataType::BYTE_SEGMENTS,
                      TResultMetaData::CreateByteSegmentsMetadata(segments));
  return {std::move(file), std::move(result), {}};
}

TEST(Report, JsonCarriesEveryPartOfAResult) {
  const nlohmann::json json = toJson(decoded("a.png", "line 1\r\nline 2 #13#10 ü"));
  EXPECT_EQ(json, nlohmann::json::parse(R"({
    "file": "a.png", "format": "QR_CODE", "text": "line 1\r\nline 2 #13#10 ü",
    "rawBytes": "40ab0f", "points": [[1.5, 2.0], [10.0, -3.25]],
    "metadata": {"BYTE_SEGMENTS": ["c3a9"], "ERROR_CORRECTION_LEVEL": "M",
                 "STRUCTURED_APPEND_SEQUENCE": 17}})"));
}

TEST(Report, JsonForNothingFoundAndErrors) {
  EXPECT_EQ(toJson(FileOutcome{"b.png", nullptr, {}}),
            nlohmann::json::parse(R"({"file": "b.png", "text": null})"));
  EXPECT_EQ(toJson(FileOutcome{"c.png", nullptr, "truncated PNG data"}),
            nlohmann::json::parse(R"({"file": "c.png", "error": "truncated PNG data"})"));
}

TEST(Report, PlainOutputNamesFilesOnlyInBatches) {
  struct Case {
    std::string name;
    FileOutcome outcome;
    bool several;
    std::string out;
    std::string err;
  };

  Case cases[] = {
      {"single", decoded("a.png", "hello"), false, "hello\n", ""},
      {"several", decoded("a.png", "hello"), true, "a.png: hello\n", ""},
      {"unreadable", {"b.png", nullptr, {}}, false, "", "b.png: Unreadable!\n"},
      {"error", {"c.png", nullptr, "not a picture"}, true, "", "c.png: not a picture\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    std::ostringstream err;
    printPlain(c.outcome, c.several, out, err);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

}  // namespace
}  // namespace tavoli::cli
