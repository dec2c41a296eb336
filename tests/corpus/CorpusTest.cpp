// Every picture listed in tests/fixtures/*/manifest.tsv must read exactly as listed (or as
// nothing, for NONE), through the same path as tavoli-scan: file loader, scan manager, hints.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/BarcodeFormat.h"
#include "engine/ResultMetaData.h"
#include "engine/ScanManager.h"
#include "imageio/ImageLoader.h"
#include "tests/support/ManifestText.h"

namespace tavoli {
namespace {

// One manifest line: name and file come from the first column, the others follow in order. The
// text is stored with its escapes already resolved, the options as written.
struct CorpusCase {
  std::string name;  // for the test's name
  std::filesystem::path file;
  std::string format;
  std::string text;
  std::string options;
};

// Keeps failure messages readable instead of a byte dump of the parameter.
void PrintTo(const CorpusCase& c, std::ostream* out) {
  *out << c.file.string();
}

// Runs when the test suite is instantiated, before any test. The manifests are sorted because a
// directory is listed in no particular order, and the tests should keep their order from run to
// run.
std::vector<CorpusCase> loadCorpus() {
  std::vector<CorpusCase> cases;
  const std::filesystem::path root = TAVOLI_FIXTURES_DIR;
  std::vector<std::filesystem::path> manifests;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "manifest.tsv")) {
      manifests.push_back(entry.path() / "manifest.tsv");
    }
  }
  std::sort(manifests.begin(), manifests.end());
  for (const auto& manifest : manifests) {
    std::ifstream in(manifest);
    const std::string folder = manifest.parent_path().filename().string();
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') {
        continue;
      }
      auto fields = test::splitManifestLine(line, '\t');
      // Trailing columns may be left out: they become empty strings, so the four indexes below are
      // valid.
      fields.resize(4);
      // googletest accepts only letters, digits and underscores in a test name, so `qr/a-1.png`
      // would become `qr_a_1_png`. Two files can end up with the same name this way, which the
      // suffix loop below also resolves: the second gets `_2`, the third `_3`.
      std::string name = folder + "_" + fields[0];
      std::replace_if(
          name.begin(), name.end(),
          [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      // A picture may be listed twice with different options; test names must stay unique.
      const std::string base = name;
      for (int n = 2; std::any_of(cases.begin(), cases.end(),
                                  [&name](const CorpusCase& c) { return c.name == name; });
           ++n) {
        name = base + "_" + std::to_string(n);
      }
      cases.push_back({name, manifest.parent_path() / fields[0], fields[1],
                       test::unescapeManifestText(fields[2]), fields[3]});
    }
  }
  return cases;
}

// The options column as hints, plus the metadata entries the line expects.
std::unique_ptr<TDecodeHints> hintsFor(const std::string& options,
                                       std::map<std::string, std::string>& expectedMeta) {
  auto hints = std::make_unique<TDecodeHints>();
  std::vector<TBarcodeFormat> formats;
  // Numbers in a list are separated by slashes because the comma already separates options:
  // `ean-extensions=2/5` gives 2 and 5.
  const auto integers = [](const std::string& list) {
    std::vector<int> values;
    for (const std::string& value : test::splitManifestLine(list, '/')) {
      values.push_back(std::stoi(value));
    }
    return values;
  };
  for (const std::string& option : test::splitManifestLine(options, ',')) {
    const auto equals = option.find('=');
    // Without an equals sign the position is npos, so the key is the whole option and the value
    // stays empty.
    const std::string key = option.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : option.substr(equals + 1);
    if (key.empty()) {
      continue;
    } else if (key == "try-harder") {
      hints->put(TDecodeHintType::TRY_HARDER);
    } else if (key == "pure") {
      hints->put(TDecodeHintType::PURE_BARCODE);
    } else if (key == "invert") {
      hints->put(TDecodeHintType::ENABLE_INVERSION);
    } else if (key == "charset") {
      hints->put(TDecodeHintType::CHARACTER_SET, value);
    } else if (key == "code39-check-digit") {
      hints->put(TDecodeHintType::ASSUME_CODE_39_CHECK_DIGIT);
    } else if (key == "code39-extended") {
      hints->put(TDecodeHintType::USE_CODE_39_EXTENDED_MODE);
    } else if (key == "codabar-check-digit") {
      hints->put(TDecodeHintType::ASSUME_CODABAR_CHECK_DIGIT);
    } else if (key == "codabar-strip-start-stop") {
      hints->put(TDecodeHintType::STRIP_CODABAR_START_END);
    } else if (key == "gs1") {
      hints->put(TDecodeHintType::ASSUME_GS1);
    } else if (key == "allowed-lengths") {
      hints->put(TDecodeHintType::ALLOWED_LENGTHS, integers(value));
    } else if (key == "ean-extensions") {
      hints->put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, integers(value));
    } else if (key == "format") {
      formats.push_back(barcodeFormatFromName(value).value());
    } else if (key.starts_with("meta:")) {
      // Skips the five characters of `meta:`, so `meta:ISSUE_NUMBER=12` expects the entry
      // ISSUE_NUMBER to be 12. It sets no hint and only fills the map for the test.
      expectedMeta[key.substr(5)] = value;
    } else {
      // A misspelled option fails the test instead of silently running it without the hint.
      ADD_FAILURE() << "unknown option " << option;
    }
  }
  // One hint holds the whole list, so repeated `format` options are collected first and stored
  // once. With none given the hint is left out.
  if (!formats.empty()) {
    hints->put(TDecodeHintType::POSSIBLE_FORMATS, formats);
  }
  return hints;
}

// Turns an entry into text for comparison with the manifest, according to its actual type.
// Anything that is neither a string nor an integer gives a fixed placeholder, so a manifest can
// expect its presence but not its content.
std::string metadataText(const IMetaData& value) {
  if (const auto* text = dynamic_cast<const TStringMetadata*>(&value)) {
    return text->Value();
  }
  if (const auto* number = dynamic_cast<const TIntegerMetadata*>(&value)) {
    return std::to_string(number->Value());
  }
  return "<segments>";
}

class Corpus : public testing::TestWithParam<CorpusCase> {};

TEST_P(Corpus, ReadsExactly) {
  const CorpusCase& c = GetParam();
  std::map<std::string, std::string> expectedMeta;
  // Building the hints also fills expectedMeta, which the loop at the end needs. The manager takes
  // over ownership of the hints.
  TScanManager manager(TBarcodeFormat::NONE, hintsFor(c.options, expectedMeta));
  const auto result = manager.Scan(imageio::loadImageFile(c.file));
  if (c.format == "NONE") {
    // The streamed text is evaluated only when the check fails, so result is not dereferenced
    // while it is null.
    EXPECT_EQ(result, nullptr) << "read " << barcodeFormatName(result->format()) << ": "
                               << result->text();
    return;
  }
  ASSERT_NE(result, nullptr) << "nothing read";
  EXPECT_EQ(barcodeFormatName(result->format()), c.format);
  EXPECT_EQ(result->text(), c.text);
  for (const auto& [key, value] : expectedMeta) {
    SCOPED_TRACE(key);
    const TResultMetaData* meta = result->ResultMetaData();
    ASSERT_NE(meta, nullptr);
    // Entries are found by the printed name of their type, as the manifest writes it. Entries the
    // manifest does not mention are ignored.
    const auto it = std::find_if(meta->begin(), meta->end(), [&key](const auto& entry) {
      return resultMetadataTypeName(entry.first) == key;
    });
    ASSERT_NE(it, meta->end());
    EXPECT_EQ(metadataText(*it->second), value);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Corpus, testing::ValuesIn(loadCorpus()),
                         [](const testing::TestParamInfo<CorpusCase>& param) {
                           return param.param.name;
                         });
// Without this, googletest reports a failure when the manifests list no picture and the suite has
// no cases.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Corpus);

}  // namespace
}  // namespace tavoli
