// tavoli_fuzz_seeds FIXTURES_DIR OUT_DIR: writes a starting corpus for every fuzz target into
// OUT_DIR/<target>/, in the input layouts FuzzTargets.h describes. Picture targets get the
// fixture files; the others get valid symbols, codeword streams and rows built in memory or cut
// from fixture pictures, so that a short run already starts deep inside each decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/Common/ReedSolomon/GenericGF.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "fuzz/FuzzTargets.h"
#include "imageio/ImageLoader.h"
#include "tests/support/DataMatrixSymbols.h"
#include "tests/support/ModuleRendering.h"
#include "tests/support/QrSymbols.h"
#include "tests/support/ReedSolomonEncoder.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using tavoli::QrCode::Internal::TErrorCorrectionLevel;

// Files land in FRoot/target/name. Names must differ within a target: opening the stream
// truncates, so a second write under the same name replaces the first file while FCount still
// rises by one.
class SeedWriter {
 public:
  explicit SeedWriter(fs::path root) : FRoot(std::move(root)) {}

  void write(std::string_view target, std::string_view name, std::span<const std::uint8_t> data) {
    const fs::path dir = FRoot / std::string(target);
    fs::create_directories(dir);
    std::ofstream out(dir / std::string(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    ++FCount;
  }

  [[nodiscard]] int count() const noexcept { return FCount; }

 private:
  fs::path FRoot;
  int FCount = 0;
};

// Stream buffer iterators hand over raw bytes without skipping whitespace. A file that cannot be
// opened comes back as an empty vector, not as an exception.
Bytes readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An empty `extension` takes every regular file; otherwise the match is exact, including the dot
// and the case. A missing folder gives an empty list, so its seeds are skipped and the run goes
// on.
std::vector<fs::path> filesIn(const fs::path& dir, std::string_view extension) {
  std::vector<fs::path> files;
  if (!fs::is_directory(dir)) {
    return files;
  }
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension)) {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no set order; sorting fixes which six files per folder scanSeeds
  // picks.
  std::sort(files.begin(), files.end());
  return files;
}

// Modules row by row, 8 per byte, most significant first (gridFromBits reversed).
Bytes packGrid(const tavoli::Common::TBitMatrix& grid) {
  // Rows follow each other without padding, so only the last byte can have spare bits, which stay
  // 0. A 21x21 grid is 441 bits: (441 + 7) / 8 = 56 bytes, 7 bits spare.
  Bytes bits(
      (static_cast<std::size_t>(grid.width()) * static_cast<std::size_t>(grid.height()) + 7) / 8);
  std::size_t i = 0;
  for (int y = 0; y < grid.height(); ++y) {
    for (int x = 0; x < grid.width(); ++x, ++i) {
      if (grid.getBit(x, y)) {
        // In a grid 21 wide, module (0, 1) has i = 21: byte 2, mask 0x80 >> 5 = 0x04.
        bits[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
      }
    }
  }
  return bits;
}

// A scan input: the header, then `gray` of a picture `width` pixels wide.
Bytes scanInput(int width, std::uint8_t options, std::span<const std::uint8_t> gray) {
  // Storing width - 1, high byte first, lets 1 to 65536 fit in two bytes: 140 becomes 139, stored
  // as 00 8B. The height is not stored.
  const int encoded = width - 1;
  Bytes input{static_cast<std::uint8_t>(encoded >> 8), static_cast<std::uint8_t>(encoded & 0xFF),
              options};
  input.insert(input.end(), gray.begin(), gray.end());
  return input;
}

// The picture in grey, every `step`-th pixel of every `step`-th row from `top` for `rows` rows.
Bytes grayOf(const tavoli::Platform::TBitmap& bitmap, int step, int top, int rows, int& width) {
  // Rounds up to match the x loop below: 10 pixels at step 3 give (10 + 2) / 3 = 4, for x = 0, 3,
  // 6 and 9. If the two disagreed, a reader would cut the rows in the wrong places.
  width = (bitmap.Width() + step - 1) / step;
  Bytes gray;
  // `rows` counts rows of the picture before thinning: 12 rows at step 2 give 6 lines.
  for (int y = top; y < std::min(bitmap.Height(), top + rows); y += step) {
    const auto line = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); x += step) {
      const std::size_t at = static_cast<std::size_t>(x) * 3;
      // Adding 1 before dividing by 3 rounds the mean to the nearest value: a sum of 2 gives 1, a
      // sum of 1 gives 0.
      gray.push_back(static_cast<std::uint8_t>((line[at] + line[at + 1] + line[at + 2] + 1) / 3));
    }
  }
  return gray;
}

void pictureSeeds(SeedWriter& out, const fs::path& fixtures) {
  const struct {
    std::string_view target;
    std::string_view extension;
  } kByFormat[] = {{"jpeg", ".jpg"}, {"png", ".png"}, {"gif", ".gif"}};

  // Each picture seeds `image`, and one with a listed extension seeds its own format's target as
  // well.
  for (const auto& file : filesIn(fixtures / "images", "")) {
    if (file.extension() == ".sh" || file.extension() == ".md") {
      continue;
    }
    const Bytes data = readFile(file);
    out.write("image", file.filename().string(), data);
    for (const auto& format : kByFormat) {
      if (file.extension() == format.extension) {
        out.write(format.target, file.filename().string(), data);
      }
    }
  }
  for (const auto& file : filesIn(fixtures / "cli", "")) {
    out.write("image", file.filename().string(), readFile(file));
  }

  const struct {
    std::string_view target;
    std::string_view extension;
  } kPaged[] = {{"tiff", ".tif"}, {"webp", ".webp"}, {"pam", ".pam"}, {"pdf", ".pdf"}};

  // Unlike in the loop over `images`, a file without a listed extension is skipped altogether.
  // Both folders share the target directories, so a name found in both keeps the copy from
  // `hostile`, written last.
  for (const auto* folder : {"formats", "hostile"}) {
    for (const auto& file : filesIn(fixtures / folder, "")) {
      for (const auto& format : kPaged) {
        if (file.extension() == format.extension) {
          const Bytes data = readFile(file);
          out.write(format.target, file.filename().string(), data);
          out.write("image", file.filename().string(), data);
        }
      }
    }
  }
}

void scanSeeds(SeedWriter& seeds, const fs::path& fixtures) {
  // The public entry point reads the same pictures as the scan manager.
  const auto both = [&seeds](std::string_view name, std::span<const std::uint8_t> data) {
    seeds.write("scan", name, data);
    seeds.write("read", name, data);
  };
  // Synthetic symbols, sharp and small.
  const auto qr = tavoli::test::buildQrModulesForBytes(2, TErrorCorrectionLevel::M(), 3,
                                                       "https://example.org/x");
  const auto qrPicture = tavoli::test::renderModules(qr, 3, 4);
  both("qr-v2", scanInput(qrPicture.width(), 1, tavoli::test::toGray(qrPicture)));
  // Same pixels as the seed above, with 0 in place of 1 in the options byte.
  both("qr-v2-all", scanInput(qrPicture.width(), 0, tavoli::test::toGray(qrPicture)));
  const auto qrTurned = tavoli::test::renderRotated(qr, 3.0f, 30.0f, 140);
  // The 140 in the header repeats the size passed to renderRotated; change both together, or the
  // header no longer matches the rows.
  both("qr-v2-turned", scanInput(140, 1, tavoli::test::toGray(qrTurned)));
  both("qr-v2-inverted",
       scanInput(qrPicture.width(), 1 | 16, tavoli::test::toGray(qrPicture, true)));

  const auto dm = tavoli::test::buildDataMatrixForText(16, 16, "Tavoli 0123456789");
  const auto dmPicture = tavoli::test::renderModules(dm, 3, 2);
  both("dm-16", scanInput(dmPicture.width(), 2, tavoli::test::toGray(dmPicture)));
  const auto dmTurned = tavoli::test::renderRotated(dm, 3.0f, 20.0f, 90, 90);
  both("dm-16-turned", scanInput(90, 2, tavoli::test::toGray(dmTurned)));

  // Real fixtures: linear ones as a band of rows, two-dimensional ones scaled down.
  for (const auto& file : filesIn(fixtures / "oned", ".png")) {
    const auto bitmap = tavoli::imageio::loadImageFile(file);
    // Linear pictures keep every column, since thinning could drop narrow bars, so those above the
    // limit are left out rather than scaled.
    if (bitmap.Width() > tavoli::fuzz::kScanMaxSide) {
      continue;
    }
    int width = 0;
    // Twelve rows around the middle: a height of 100 gives rows 44 to 55.
    const Bytes gray = grayOf(bitmap, 1, bitmap.Height() / 2 - 6, 12, width);
    both("oned-" + file.stem().string(), scanInput(width, 3, gray));
  }
  for (const auto& folder : {"qr", "datamatrix"}) {
    int taken = 0;
    for (const auto& file : filesIn(fixtures / folder, ".png")) {
      if (taken++ == 6) {
        break;
      }
      const auto bitmap = tavoli::imageio::loadImageFile(file);
      // Divides rounding up, so that the longer side ends at 160 pixels or fewer: 1000 gives step
      // 7 and 143 pixels, 161 gives step 2 and 81. The lower bound of 1 matters because grayOf
      // divides by the step and advances by it.
      const int step = std::max(1, (std::max(bitmap.Width(), bitmap.Height()) + 159) / 160);
      int width = 0;
      const Bytes gray = grayOf(bitmap, step, 0, bitmap.Height(), width);
      // The folder prefix keeps a QR and a Data Matrix fixture with the same stem from overwriting
      // each other.
      both(std::string(folder) + "-" + file.stem().string(), scanInput(width, 0, gray));
    }
  }
}

Bytes withHeader(std::initializer_list<std::uint8_t> header, std::span<const std::uint8_t> body) {
  Bytes input(header);
  input.insert(input.end(), body.begin(), body.end());
  return input;
}

// Writes two kinds of seed. `qr_bitstream` gets data codewords behind a version byte and a level
// byte, so error correction and module reading play no part; `qr_decoder` gets whole packed grids
// behind a version byte alone. The version byte is the version minus one in both.
void qrSeeds(SeedWriter& out) {
  using tavoli::test::TQrBitStream;
  const auto& level = TErrorCorrectionLevel::M();
  // Must agree with `level` above, as this byte is what the header carries.
  constexpr std::uint8_t kLevelM = 1;
  // 44 codewords for version 3 at level M. The size has to fit the version and level in the
  // header, {2, kLevelM}.
  const int capacity = tavoli::test::qrDataCodewords(3, level);

  struct Stream {
    std::string_view name;
    TQrBitStream bits;
  };

  // Each stream opens with a 4-bit mode indicator. "numeric" is mode 1, count 8, then the digits
  // 01234567 in groups: 012 and 345 take 10 bits each, the leftover pair 67 takes 7.
  std::vector<Stream> streams;
  // Counts are for versions 1 to 9: numeric 10 bits, alphanumeric 9, byte and kanji 8.
  streams.push_back(
      {"numeric",
       TQrBitStream().append(1, 4).append(8, 10).append(12, 10).append(345, 10).append(67, 7)});
  // "HELLO": pairs are 45 · first + second in 11 bits, so HE is 17 · 45 + 14 = 779 and LL is 966;
  // the odd O is 24 in 6 bits.
  streams.push_back({"alphanumeric", TQrBitStream()
                                         .append(2, 4)
                                         .append(5, 9)
                                         .append(17 * 45 + 14, 11)
                                         .append(21 * 45 + 21, 11)
                                         .append(24, 6)});
  // 0xE9 is é in Latin-1 but an incomplete sequence in UTF-8, so this text also exercises the
  // choice of character set.
  const std::uint8_t hello[] = {'H', 'e', 'l', 'l', 'o', 0xE9};
  streams.push_back({"byte", TQrBitStream().append(4, 4).append(6, 8).appendBytes(hello)});
  // Kanji "点" (Shift_JIS 0x935F): (0x935F − 0x8140) → 0x12 · 0xC0 + 0x1F.
  streams.push_back(
      {"kanji", TQrBitStream().append(8, 4).append(1, 8).append(0x12 * 0xC0 + 0x1F, 13)});
  // D0 96 is Ж in UTF-8. The stream puts mode 7 and ECI designator 26 (UTF-8) before an ordinary
  // byte segment whose count, 3, is in bytes, not characters.
  const std::uint8_t utf8[] = {0xD0, 0x96, 'z'};
  streams.push_back(
      {"eci-utf8",
       TQrBitStream().append(7, 4).append(26, 8).append(4, 4).append(3, 8).appendBytes(utf8)});
  // Mode 3 is followed by the symbol's position from 0, the total minus one and a parity byte:
  // here the second of four symbols, parity 0x5A. A numeric segment holding 999 comes after it.
  streams.push_back({"structured-append", TQrBitStream()
                                              .append(3, 4)
                                              .append(1, 4)
                                              .append(3, 4)
                                              .append(0x5A, 8)
                                              .append(1, 4)
                                              .append(3, 10)
                                              .append(999, 10)});
  // Mode 5 has no data of its own; the alphanumeric segment after it holds "A-12", as 10 · 45 + 41
  // and 1 · 45 + 2.
  streams.push_back({"fnc1-first", TQrBitStream()
                                       .append(5, 4)
                                       .append(2, 4)
                                       .append(4, 9)
                                       .append(10 * 45 + 41, 11)
                                       .append(1 * 45 + 2, 11)});
  // Mode 9 carries an 8-bit application indicator, 37 here, before the byte segment "AB".
  streams.push_back(
      {"fnc1-second",
       TQrBitStream().append(9, 4).append(37, 8).append(4, 4).append(2, 8).append(0x4142, 16)});
  // Hanzi (GB 2312 subset 1) "啊" B0A1: (0xB0A1 − 0xA6A1) → 0x0A · 0x60 + 0x00.
  streams.push_back(
      {"hanzi", TQrBitStream().append(13, 4).append(1, 4).append(1, 8).append(0x0A * 0x60, 13)});

  // Each stream is written twice with the same codewords; the second copy only adds 0x20 to the
  // level byte, making it 0x21.
  for (const auto& stream : streams) {
    const Bytes codewords = stream.bits.toCodewords(capacity);
    out.write("qr_bitstream", stream.name, withHeader({2, kLevelM}, codewords));
    out.write("qr_bitstream", std::string(stream.name) + "-sjis",
              withHeader({2, kLevelM | 0x20}, codewords));
  }
  // Version 10 and above have longer counts: byte mode takes 16 bits.
  const std::uint8_t wide[] = {'a', 'b', 'c'};
  out.write(
      "qr_bitstream", "byte-v10",
      withHeader({9, 0}, TQrBitStream().append(4, 4).append(3, 16).appendBytes(wide).toCodewords(
                             tavoli::test::qrDataCodewords(10, TErrorCorrectionLevel::L()))));

  // The versions cross points where the symbol's structure changes: 1 has no alignment pattern, 7
  // is the first with version information blocks, and 10 is the first with 16-bit byte counts.
  const struct {
    int version;
    int level;
    int mask;
    std::string_view text;
  } kGrids[] = {{1, 0, 0, "HELLO"},        {2, 1, 5, "https://example.org"},
                {4, 3, 2, "Tavoli!"},      {7, 2, 6, "version information"},
                {10, 1, 1, "ten ten ten"}, {25, 0, 4, "large"}};

  for (const auto& grid : kGrids) {
    // The result is dereferenced, so each level in kGrids must be one that levelFromByte maps.
    const auto& gridLevel = *tavoli::fuzz::levelFromByte(static_cast<std::uint8_t>(grid.level));
    const auto modules =
        tavoli::test::buildQrModulesForBytes(grid.version, gridLevel, grid.mask, grid.text);
    const auto version = static_cast<std::uint8_t>(grid.version - 1);
    const std::string name = "v" + std::to_string(grid.version);
    out.write("qr_decoder", name, withHeader({version}, packGrid(modules)));
    // Swapping rows and columns mirrors the symbol about its main diagonal; the size, and so the
    // version byte, stays the same.
    out.write("qr_decoder", name + "-mirrored",
              withHeader({version}, packGrid(tavoli::test::transposed(modules))));
  }
  // Mode 4, count 2, then "HI" as 0x4849.
  const Bytes data = TQrBitStream()
                         .append(4, 4)
                         .append(2, 8)
                         .append(0x4849, 16)
                         .toCodewords(tavoli::test::qrDataCodewords(3, level));
  // Four damaged codewords stay within reach of repair: version 3 at level M has 26 check
  // codewords, enough to correct 13.
  const int corrupt[] = {0, 5, 17, 30};
  out.write("qr_decoder", "v3-corrupted",
            withHeader({2}, packGrid(tavoli::test::buildQrModules(3, level, 7, data, corrupt))));
}

// Base 256 randomisation of ISO/IEC 16022 §5.2.3 (255-state), position counted from 1.
std::uint8_t randomize255(std::uint8_t value, int position) {
  // The pseudo-random term lies in 1 to 255, so the sum is at most 510 and one subtraction of 256
  // brings it back into a byte. Value 255 at position 4: 596 % 255 + 1 = 87, the sum is 342, the
  // result 86.
  const int pseudoRandom = (149 * position) % 255 + 1;
  const int sum = value + pseudoRandom;
  return static_cast<std::uint8_t>(sum <= 255 ? sum : sum - 256);
}

// C40, Text and X12 pack three values into two codewords: 1600·a + 40·b + c + 1.
void appendTriple(Bytes& codewords, int a, int b, int c) {
  // With values 0 to 39 the largest result is 64000 (0xFA00), so the first byte never exceeds 250
  // and cannot be mistaken for the unlatch codeword 254. The triple 14, 15, 16 gives 23017, stored
  // as 59 E9.
  const int value = 1600 * a + 40 * b + c + 1;
  codewords.push_back(static_cast<std::uint8_t>(value >> 8));
  codewords.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

// Hand-builds one codeword stream per encoding mode for `dm_bitstream`, then renders complete
// symbols for `dm_decoder`. Streams start in ASCII mode, where a character is its code plus 1, and
// a latch codeword such as 230 or 239 switches mode.
void dmSeeds(SeedWriter& out) {
  std::vector<std::pair<std::string, Bytes>> streams;
  streams.emplace_back("ascii", tavoli::test::dmAsciiCodewords("Hello 2026 \xE9"));
  Bytes c40{230};
  appendTriple(c40, 14, 15, 16);  // "ABC"
  appendTriple(c40, 1, 4, 3);     // shift 2, '%'... then space
  // 254 returns to ASCII mode; without it the next codeword would be taken as the start of another
  // triple instead of as 'a'.
  c40.push_back(254);
  c40.push_back('a' + 1);
  streams.emplace_back("c40", c40);
  Bytes text{239};
  appendTriple(text, 14, 15, 3);  // "ab "
  appendTriple(text, 2, 30, 4);   // shift 3, '~'... then '0'
  streams.emplace_back("text", text);
  Bytes x12{238};
  appendTriple(x12, 14, 0, 13);  // 'A', CR, '9'
  appendTriple(x12, 1, 2, 3);    // '*', '>', ' '
  x12.push_back(254);
  streams.emplace_back("x12", x12);
  // EDIFACT: four 6-bit values in three codewords; 31 unlatches.
  Bytes edifact{240};
  const int values[] = {1, 2, 3, 31};  // "ABC", unlatch
  // The first value ends up in the top bits: 1, 2, 3, 31 pack to 0x0420DF and go out as 04 20 DF.
  // After the unlatch, the 'z' that follows is plain ASCII again.
  std::uint32_t packed = 0;
  for (const int value : values) {
    packed = (packed << 6) | static_cast<std::uint32_t>(value);
  }
  edifact.push_back(static_cast<std::uint8_t>(packed >> 16));
  edifact.push_back(static_cast<std::uint8_t>((packed >> 8) & 0xFF));
  edifact.push_back(static_cast<std::uint8_t>(packed & 0xFF));
  edifact.push_back('z' + 1);
  streams.emplace_back("edifact", edifact);
  Bytes base256{231};
  // The leading 3 is the length of the data after it, and is randomised like the data.
  const std::uint8_t payload[] = {3, 0x00, 0xFF, 0x80};
  for (const std::uint8_t value : payload) {
    // size() + 1 is the position of the codeword about to be added. The latch 231 holds position
    // 1, so the length is at position 2: 149 · 2 % 255 + 1 = 44, and 3 + 44 = 47.
    base256.push_back(randomize255(value, static_cast<int>(base256.size()) + 1));
  }
  streams.emplace_back("base256", base256);
  // 236 stands for the Macro 05 header and must come first. Digit pairs are 130 plus their value,
  // so 130 + 12 is "12".
  streams.emplace_back("macro05", Bytes{236, 'A' + 1, 130 + 12});
  // 235 adds 128 to the next character only: 66 becomes 'A' + 128 = 193, while the later 66s are
  // plain 'A'. The 232 between them is FNC1.
  streams.emplace_back("upper-shift", Bytes{235, 'A' + 1, 66, 232, 66});

  for (const auto& [name, codewords] : streams) {
    out.write("dm_bitstream", name, codewords);
    out.write("dm_bitstream", name + "-padded", tavoli::test::dmPadded(codewords, 30));
  }

  // Covers square and rectangular symbols, single and multiple data regions, and sizes whose
  // codewords are split into interleaved blocks. Rows and columns go into the header unchanged, as
  // even 144 fits in a byte.
  const struct {
    int rows;
    int columns;
    std::string_view text;
  } kGrids[] = {{10, 10, "12345"},
                {16, 16, "Data Matrix"},
                {8, 18, "ab12"},
                {12, 36, "rectangle 12x36"},
                {32, 32, "four regions, four regions"},
                {52, 52, "several blocks"},
                {144, 144, "the largest size"}};

  for (const auto& grid : kGrids) {
    const auto modules = tavoli::test::buildDataMatrixForText(grid.rows, grid.columns, grid.text);
    out.write(
        "dm_decoder", std::to_string(grid.rows) + "x" + std::to_string(grid.columns),
        withHeader({static_cast<std::uint8_t>(grid.rows), static_cast<std::uint8_t>(grid.columns)},
                   packGrid(modules)));
  }
}

void reedSolomonSeeds(SeedWriter& out) {
  for (std::uint8_t selector = 0; selector < 8; ++selector) {
    const auto& field = tavoli::fuzz::fieldFromByte(selector);
    const tavoli::test::TReedSolomonEncoder encoder(field);
    // Leaves room for ten check symbols in a block of at most size - 1 symbols. A field of 16 gets
    // 5 data symbols and a full block of 15; a field of 256 gets 12 and a block of 22.
    const int dataCount = std::min(12, field.size() - 11);
    std::vector<int> data;
    for (int i = 0; i < dataCount; ++i) {
      data.push_back((i * 37 + 11) % field.size());
    }
    const int twoS = std::min(10, field.size() - 1 - dataCount);
    // Ten check symbols can correct five wrong ones, so 0, 2 and 5 run from an intact block up to
    // the limit.
    for (const int errors : {0, 2, 5, 6}) {
      std::vector<int> block = encoder.encode(data, twoS);
      for (int e = 0; e < errors; ++e) {
        auto& value = block[static_cast<std::size_t>(e * 3 % static_cast<int>(block.size()))];
        // The XOR operand is never 0, so each step changes the symbol it hits, and it stays below
        // the field size. Errors fall on every third symbol: 0, 3, 6 and so on.
        value ^= 1 + e % (field.size() - 1);
      }
      Bytes input{selector, static_cast<std::uint8_t>(twoS)};
      for (const int value : block) {
        // Symbols of larger fields do not fit in a byte and take two, high byte first: 0x2A5
        // becomes 02 A5. Fields of 256 or fewer use one byte per symbol.
        if (field.size() > 256) {
          input.push_back(static_cast<std::uint8_t>(value >> 8));
        }
        input.push_back(static_cast<std::uint8_t>(value & 0xFF));
      }
      // The selector in the name keeps the seeds apart even where two selectors give fields that
      // print the same.
      out.write("reedsolomon",
                field.ToString() + "-" + std::to_string(selector) + "-e" + std::to_string(errors),
                input);
    }
  }
}

// Runs of the middle row of each linear fixture, in the oned_row layout, offered to every
// reader so that each starts from real symbols of its own and of the others' symbologies.
void oneDSeeds(SeedWriter& out, const fs::path& fixtures) {
  for (const auto& file : filesIn(fixtures / "oned", ".png")) {
    const auto bitmap = tavoli::imageio::loadImageFile(file);
    if (bitmap.Width() < bitmap.Height()) {
      continue;  // turned pictures: the middle row crosses no bars
    }
    const auto line = bitmap.ScanLine(bitmap.Height() / 2);
    Bytes runs;
    // Runs alternate starting with light, so a run's colour follows from its index alone and no
    // colour is stored.
    bool dark = false;
    int width = 0;
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Takes the middle of the three channel bytes, which is the same one whether the order is
      // RGB or BGR.
      const bool pixelDark = line[static_cast<std::size_t>(x) * 3 + 1] < 128;
      if (pixelDark != dark) {
        // Lengths are stored minus one and capped at 64, so 5 becomes 4 and 100 becomes 63. In a
        // row whose first pixel is dark, width is still 0 here and -1 wraps to 255.
        runs.push_back(static_cast<std::uint8_t>(std::min(width, 64) - 1));
        dark = pixelDark;
        width = 0;
      }
      ++width;
    }
    if (width > 0) {
      runs.push_back(static_cast<std::uint8_t>(std::min(width, 64) - 1));
    }
    // Real runs store 0 to 63, so 255 can only be the empty run before a dark first pixel.
    if (runs.front() == 255) {
      runs.front() = 0;  // a row that starts dark: a light run of one module first
    }
    const std::string stem = file.stem().string();
    // The first match wins, so a stem holding both "gs1" and "extended" gets 1.
    const std::uint8_t options = stem.find("gs1") != std::string::npos        ? 1
                                 : stem.find("extended") != std::string::npos ? 4
                                 : stem.find("check") != std::string::npos    ? 2
                                 : stem.find("addon") != std::string::npos    ? 16
                                                                              : 0;
    // One fixture yields eleven seeds that differ only in the first header byte.
    for (std::uint8_t reader = 0; reader < 11; ++reader) {
      out.write("oned_row", stem + "-r" + std::to_string(reader),
                withHeader({reader, options, 40}, runs));
    }
  }
}

}  // namespace

// Usage errors and exceptions both exit with 2; seeds written before a failure stay on disk. The
// QR, Data Matrix and Reed-Solomon steps need no fixtures, so they yield seeds even if the fixture
// folders are absent.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: tavoli_fuzz_seeds FIXTURES_DIR OUT_DIR\n";
    return 2;
  }
  try {
    const fs::path fixtures = argv[1];
    SeedWriter out(argv[2]);
    pictureSeeds(out, fixtures);
    scanSeeds(out, fixtures);
    qrSeeds(out);
    dmSeeds(out);
    reedSolomonSeeds(out);
    oneDSeeds(out, fixtures);
    std::cout << "tavoli_fuzz_seeds: " << out.count() << " seeds in " << argv[2] << "\n";
  } catch (const std::exception& error) {
    std::cerr << "tavoli_fuzz_seeds: " << error.what() << "\n";
    return 2;
  }
  return 0;
}
