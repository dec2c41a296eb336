// The text fields of the fixture manifests (tests/fixtures/*/manifest.tsv, sheets/symbols.tsv).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavoli::test {

// A manifest field with its escapes undone: \\ \t \n \r \xNN (a lone trailing backslash stays).
[[nodiscard]] std::string unescapeManifestText(const std::string& text);

// The fields of a line between `separator`s, empty ones included.
[[nodiscard]] std::vector<std::string> splitManifestLine(const std::string& text, char separator);

// One row of an expected-text table (a header line, then `file<TAB>text[<TAB>...]`): the text a
// peer reader reads from the file, empty when it reads nothing.
struct ExpectedText {
  std::string file;
  std::string text;
};

// The rows of the table at `path`; none when it is missing or holds only its header.
[[nodiscard]] std::vector<ExpectedText> readExpectedTexts(const std::filesystem::path& path);

}  // namespace tavoli::test
