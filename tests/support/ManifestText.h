// The text fields of the fixture manifests (tests/fixtures/*/manifest.tsv, sheets/symbols.tsv).
#pragma once

#include <string>
#include <vector>

namespace tavoli::test {

// A manifest field with its escapes undone: \\ \t \n \r \xNN (a lone trailing backslash stays).
[[nodiscard]] std::string unescapeManifestText(const std::string& text);

// The fields of a line between `separator`s, empty ones included.
[[nodiscard]] std::vector<std::string> splitManifestLine(const std::string& text, char separator);

}  // namespace tavoli::test
