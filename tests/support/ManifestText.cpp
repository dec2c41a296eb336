/*
 * Splits manifest lines into fields and undoes the escapes in them. readExpectedTexts returns its
 * fields still escaped, so a caller wanting plain text passes them to unescapeManifestText
 * afterwards; unescaping before the split would turn an escaped tab into a separator.
 */
#include "tests/support/ManifestText.h"

#include <algorithm>
#include <fstream>
#include <utility>

namespace tavoli::test {

std::string unescapeManifestText(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    switch (next) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'x':
        // Here i stands on the 'x', so "\x41" reads "41" and gives 'A'. std::stoi throws when no
        // hex digit follows.
        out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default:
        out += next;
    }
  }
  return out;
}

std::vector<std::string> splitManifestLine(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  // The rest after the last separator is a field too, so empty text gives one empty field.
  parts.push_back(text.substr(start));
  return parts;
}

std::vector<ExpectedText> readExpectedTexts(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);  // header
  std::vector<ExpectedText> rows;
  while (std::getline(in, line)) {
    std::vector<std::string> fields = splitManifestLine(line, '\t');
    // A line without a tab gets an empty text; fields past the second are ignored.
    fields.resize(std::max<std::size_t>(fields.size(), 2));
    rows.push_back({std::move(fields[0]), std::move(fields[1])});
  }
  return rows;
}

}  // namespace tavoli::test
