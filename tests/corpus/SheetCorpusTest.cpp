// Every picture in tests/fixtures/sheets/ holds several symbols, each listed in symbols.tsv with
// its text and outline. readBarcodes must report each of them once, with its exact text, at a
// place inside its outline, and nothing that is not listed.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imageio/ImageLoader.h"
#include "tavoli/ReadBarcodes.h"
#include "tests/support/ManifestText.h"

namespace tavoli {
namespace {

struct ListedSymbol {
  std::string format;
  std::string text;
  std::optional<Quadrilateral> outline;  // none for a joined structured-append message
  std::string note;
};

struct Sheet {
  std::string name;  // for the test's name
  std::filesystem::path file;
  std::vector<ListedSymbol> symbols;
};

// Keeps failure messages readable instead of a byte dump of the parameter.
void PrintTo(const Sheet& sheet, std::ostream* out) {
  *out << sheet.file.filename().string();
}

// "x,y x,y x,y x,y", or "-" for none.
std::optional<Quadrilateral> parseOutline(const std::string& text) {
  if (text == "-") {
    return std::nullopt;
  }
  const auto corners = test::splitManifestLine(text, ' ');
  if (corners.size() != 4) {
    ADD_FAILURE() << "outline without four corners: " << text;
    return std::nullopt;
  }
  Quadrilateral outline{};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto xy = test::splitManifestLine(corners[i], ',');
    outline[i] = {std::stof(xy.at(0)), std::stof(xy.at(1))};
  }
  return outline;
}

std::vector<Sheet> loadSheets() {
  const std::filesystem::path folder = std::filesystem::path(TAVOLI_FIXTURES_DIR) / "sheets";
  std::ifstream in(folder / "symbols.tsv");
  std::map<std::string, Sheet> sheets;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    auto fields = test::splitManifestLine(line, '\t');
    fields.resize(5);
    Sheet& sheet = sheets[fields[0]];
    if (sheet.name.empty()) {
      sheet.file = folder / fields[0];
      sheet.name = sheet.file.stem().string();
      std::replace_if(
          sheet.name.begin(), sheet.name.end(),
          [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    }
    sheet.symbols.push_back(
        {fields[1], test::unescapeManifestText(fields[2]), parseOutline(fields[3]), fields[4]});
  }
  std::vector<Sheet> list;
  for (auto& [file, sheet] : sheets) {
    list.push_back(std::move(sheet));
  }
  return list;
}

Point centre(const Quadrilateral& quad) {
  Point sum;
  for (const Point& corner : quad) {
    sum.x += corner.x / 4;
    sum.y += corner.y / 4;
  }
  return sum;
}

// A symbol read on its first row of bars has its centre on the outline's edge, up to half a
// pixel outside it.
constexpr float kEdgeMargin = 2.0f;

float distanceToSegment(const Point& p, const Point& a, const Point& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  const float length2 = dx * dx + dy * dy;
  const float t =
      length2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0f, 1.0f) : 0;
  return std::hypot(p.x - a.x - t * dx, p.y - a.y - t * dy);
}

// Inside a convex outline of either turning direction (the point lies on one side of every
// edge), or within kEdgeMargin of an edge.
bool inside(const Point& point, const Quadrilateral& outline) {
  bool left = false;
  bool right = false;
  float nearest = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Point& a = outline[i];
    const Point& b = outline[(i + 1) % outline.size()];
    const float cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
    left = left || cross > 0;
    right = right || cross < 0;
    nearest = std::min(nearest, distanceToSegment(point, a, b));
  }
  return !(left && right) || nearest <= kEdgeMargin;
}

std::string describe(const Barcode& barcode) {
  std::ostringstream out;
  const Point at = centre(barcode.position);
  out << barcodeFormatName(barcode.format) << " \"" << barcode.text << "\" at (" << at.x << ", "
      << at.y << ")";
  return out.str();
}

// "part I/N parity P" of a listed structured-append part, I counted from 1.
std::optional<StructuredAppend> listedPart(const std::string& note) {
  StructuredAppend part;
  if (std::sscanf(note.c_str(), "part %d/%d parity %d", &part.index, &part.total, &part.parity) !=
      3) {
    return std::nullopt;
  }
  return part;
}

class SheetCorpus : public testing::TestWithParam<Sheet> {};

TEST_P(SheetCorpus, ReadsEverySymbolOnce) {
  const Sheet& sheet = GetParam();
  const Platform::TBitmap bitmap = imageio::loadImageFile(sheet.file);
  const ImageView view(bitmap.pixels().data(), bitmap.Width(), bitmap.Height(), PixelFormat::BGR,
                       static_cast<std::ptrdiff_t>(bitmap.rowStride()));
  ReaderOptions options;
  // Sheets hold linear symbols turned a quarter, which the linear readers look for only when
  // trying harder.
  options.tryHarder = true;
  const std::vector<Barcode> barcodes = readBarcodes(view, options);

  std::vector<const Barcode*> readBy(sheet.symbols.size(), nullptr);
  for (const Barcode& barcode : barcodes) {
    const bool joined = barcode.structuredAppend && !barcode.structuredAppend->joinedParts.empty();
    // A joined message has no place of its own; its parts are matched by where they stand.
    std::optional<std::size_t> match;
    for (std::size_t i = 0; i < sheet.symbols.size() && !match; ++i) {
      const ListedSymbol& listed = sheet.symbols[i];
      if (joined ? !listed.outline && listed.text == barcode.text
                 : listed.outline && inside(centre(barcode.position), *listed.outline)) {
        match = i;
      }
    }
    if (!match) {
      ADD_FAILURE() << "not listed: " << describe(barcode);
      continue;
    }
    const ListedSymbol& listed = sheet.symbols[*match];
    if (readBy[*match]) {
      ADD_FAILURE() << "reported twice: " << describe(barcode) << " (first as "
                    << describe(*readBy[*match]) << ")";
      continue;
    }
    readBy[*match] = &barcode;
    EXPECT_EQ(barcodeFormatName(barcode.format), listed.format) << describe(barcode);
    EXPECT_EQ(barcode.text, listed.text) << describe(barcode);
    if (const auto part = listedPart(listed.note)) {
      ASSERT_TRUE(barcode.structuredAppend) << "no sequence for " << describe(barcode);
      EXPECT_EQ(barcode.structuredAppend->index, part->index) << describe(barcode);
      EXPECT_EQ(barcode.structuredAppend->total, part->total) << describe(barcode);
      EXPECT_EQ(barcode.structuredAppend->parity, part->parity) << describe(barcode);
    }
  }
  for (std::size_t i = 0; i < sheet.symbols.size(); ++i) {
    const ListedSymbol& listed = sheet.symbols[i];
    if (!readBy[i]) {
      ADD_FAILURE() << "not read: " << listed.format << " \"" << listed.text << "\" "
                    << listed.note;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SheetCorpus, testing::ValuesIn(loadSheets()),
                         [](const testing::TestParamInfo<Sheet>& param) {
                           return param.param.name;
                         });

}  // namespace
}  // namespace tavoli
