// Runs the real tavoli-scan binary and checks what scripts rely on: exit status, which stream
// carries what, JSON lines in argument order, standard input.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include "tests/support/ProcessRun.h"

namespace {

// The status starts at -1, which is none of the exit statuses 0, 1 and 2 that the tests expect.
struct ScanRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs tavoli-scan with `args`, standard input from `stdinPath` (or /dev/null).
ScanRun scan(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null") {
  const tavoli::test::ProcessRun run =
      tavoli::test::runProcess(TAVOLI_SCAN_PATH, args, {.standardInput = stdinPath});
  return {run.exitCode, run.standardOutput, run.standardError};
}

// Parsing throws on a line that is not JSON, so a stray message on standard output fails the test
// that reads it.
std::vector<nlohmann::json> jsonLines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(nlohmann::json::parse(line));
  }
  return lines;
}

// These constants are initialized from top to bottom, so kFixtures must stay above the paths built
// from it.
const std::string kFixtures = TAVOLI_FIXTURES_DIR;
const std::string kPicture = TAVOLI_EXAMPLES_DIR "/code128.png";
const std::string kCorrupt = kFixtures + "/cli/corrupt.png";
const std::string kMissing = kFixtures + "/cli/no-such-file.png";
const std::string kText = kFixtures + "/cli/not-a-picture.txt";
const std::string kBlank = kFixtures + "/cli/blank.pgm";
// A QR Code beside a Data Matrix, over an EAN-13.
const std::string kSeveral = kFixtures + "/cli/several-symbols.png";
// Listed in sorted order because the tests compare it with sortedLines() or with a sorted vector.
// A new entry has to keep that order.
const std::vector<std::string> kSeveralLines = {"DATA_MATRIX: Data Matrix ECC 200",
                                                "EAN_13: 5901234123457", "QR_CODE: Tavoli first"};
// Two QR Codes side by side: the finder patterns of both in one row.
const std::string kTwoQrCodes = kFixtures + "/cli/two-qr-codes.png";
// A QR Code whose text holds a line feed, a tab, an escape sequence and a backslash.
const std::string kControls = kFixtures + "/cli/control-characters.png";
// In a raw string the backslashes stand for themselves: `\n` here is two characters, which is how
// the plain output spells a line feed.
const std::string kControlsText = R"(line one\nline two\t\x1b[31mred\\)";
const std::string kLightOnDark = kFixtures + "/cli/light-on-dark-qr.png";

// Lets a test compare which symbols were printed without depending on the order in which the
// reader finds them.
std::vector<std::string> sortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Where a case names kPicture, that file can be read, so status 2 has to come from the options.
// The list also covers no arguments at all, standard input named twice, and --json combined with
// --raw.
TEST(TavoliScan, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--no-such-option", kPicture},
      {"--format", "NOT_A_FORMAT", kPicture},
      {"--jobs", "0", kPicture},
      {"--ean-extensions", "3", kPicture},
      {"--no-invert=maybe", kPicture},
      {"-", "-"},
      {"--max-symbols", "0", kPicture},
      {"--max-symbols", "two", kPicture},
      {"--json", "--raw", kPicture},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    const ScanRun run = scan(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_FALSE(run.err.empty());
  }
}

TEST(TavoliScan, UsageErrorsSayWhatIsWrongInPlainWords) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> said;  // each on the first line of standard error
  };

  // A list value is judged item by item: `2,3` is refused for its `3` and `6,-4` for its `-4`. The
  // 20-digit pixel count is larger than 64 bits can hold (about 1.8e19), so it tests overflow and
  // not just syntax.
  const Case cases[] = {
      {{"-j", "0", kPicture}, {"--jobs", "'0' is not a whole number from 1 to 1024"}},
      {{"--max-symbols", "two", kPicture}, {"--max-symbols", "'two'"}},
      {{"--max-pixels", "-5", kPicture}, {"--max-pixels", "'-5'"}},
      {{"--max-pixels", "99999999999999999999", kPicture}, {"--max-pixels"}},
      {{"--ean-extensions", "2,3", kPicture}, {"2 or 5 digits, not '3'"}},
      {{"--allowed-lengths", "6,-4", kPicture},
       {"--allowed-lengths", "'-4' is not a whole number"}},
      {{"-f", "QR_CODEX", kPicture}, {"'QR_CODEX'", "QR_CODE, DATA_MATRIX, CODE_128", "UPC_E"}},
      {{"--charset", "NO-SUCH-SET", kPicture}, {"--charset", "'NO-SUCH-SET'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ScanRun run = scan(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    // If there is no line feed, find() gives npos and substr() returns the whole text, so a
    // message without a line end is still checked.
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    // Keeps the message short enough to read, even where it lists the format names.
    EXPECT_LT(firstLine.size(), 200u) << firstLine;
    for (const std::string& part : c.said) {
      EXPECT_NE(firstLine.find(part), std::string::npos) << firstLine;
    }
  }
  // The character set is refused before any file is read, in one line.
  const ScanRun charset = scan({"--charset", "NO-SUCH-SET", kMissing});
  // kMissing does not exist, so a run that went on to open it would add a second line about the
  // file.
  EXPECT_EQ(std::count(charset.err.begin(), charset.err.end(), '\n'), 1);
}

TEST(TavoliScan, FormatNamesTakeTheCommonSpellings) {
  const std::string code128 = "CODE_128: TAVOLI-128\n";
  // `gs1-128` and `c128` select the same format as CODE_128. Case, hyphens and underscores make no
  // difference.
  for (const char* name : {"CODE_128", "code128", "Code-128", "c128", "gs1-128"}) {
    SCOPED_TRACE(name);
    const ScanRun run = scan({"-f", name, kPicture});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, code128);
  }
  // Any other format's name finds nothing in a picture of one Code 128.
  for (const char* name : {"QR", "QRCode", "qr-code", "DataMatrix", "EAN13", "ean-13", "UPCA",
                           "I25", "ITF", "upc_e", "Code39", "code 93", "EAN8"}) {
    SCOPED_TRACE(name);
    // Status 1 means that the name was accepted and nothing was found. A spelling that is not
    // recognized would give 2.
    EXPECT_EQ(scan({"-f", name, kPicture}).status, 1);
  }
}

TEST(TavoliScan, LightOnDarkSymbolsAreReadUnlessInversionIsTurnedOff) {
  const std::string expected = "QR_CODE: Light on dark\n";
  // Inversion is on by default, so a plain run and one with --invert must print the same line.
  EXPECT_EQ(scan({kLightOnDark}).out, expected);
  EXPECT_EQ(scan({"--invert", kLightOnDark}).out, expected);
  const ScanRun off = scan({"--no-invert", kLightOnDark});
  EXPECT_EQ(off.status, 1);
  EXPECT_TRUE(off.out.empty());
}

// The elements are (01) with its 14 digits, (10) with AB1 and (21) with X. The (01) field has a
// fixed length and needs no separator, whereas (10) ends at the GS, without which 21X would read
// as part of it.
TEST(TavoliScan, Gs1SymbolsOfEveryFormatGiveOneText) {
  // No leading separator, one GS after the variable-length (10) field, with or without --gs1;
  // --gs1 still spells the Code 128 identifier out in front of its text.
  const std::string elements =
      "010950110153000310AB1\x1D"
      "21X";

  // The identifier is expected in its own JSON field in both runs, while gs1Prefix is what --gs1
  // puts in front of the text. Only the Code 128 row has such a prefix.
  struct Case {
    std::string file;
    std::string identifier;
    std::string gs1Prefix;
  };

  const Case cases[] = {
      {kFixtures + "/cli/gs1-code128.png", "]C1", "]C1"},
      {kFixtures + "/cli/gs1-qr.png", "]Q3", ""},
      {kFixtures + "/cli/gs1-datamatrix.png", "]d2", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Both runs share one expectation apart from the prefix: for Code 128 the text is the bare
    // elements without the option and `]C1` plus the elements with it.
    for (const bool gs1Option : {false, true}) {
      SCOPED_TRACE(gs1Option);
      std::vector<std::string> args = {"--json", c.file};
      if (gs1Option) {
        args.insert(args.begin(), "--gs1");
      }
      const ScanRun run = scan(args);
      EXPECT_EQ(run.status, 0);
      const std::vector<nlohmann::json> lines = jsonLines(run.out);
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0]["text"], (gs1Option ? c.gs1Prefix : "") + elements);
      EXPECT_EQ(lines[0]["gs1"], true);
      EXPECT_EQ(lines[0]["symbologyIdentifier"], c.identifier);
    }
  }
}

TEST(TavoliScan, BytesThatDoNotFitTheCharsetAreStillReportedWithANote) {
  // The symbol holds the ISO-8859-1 bytes of "café!" and states no character set.
  const std::string picture = kFixtures + "/cli/latin1-bytes-qr.png";

  struct Case {
    const char* charset;
    bool fallback;
  };

  // In ISO-8859-1 the é is the single byte E9. In UTF-8 that byte must be followed by continuation
  // bytes, and in Shift_JIS it opens a pair that `!` cannot complete, so both rows expect the
  // fallback.
  const Case cases[] = {{"", false}, {"ISO-8859-1", false}, {"UTF-8", true}, {"Shift_JIS", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charset);
    std::vector<std::string> args = {"--json", picture};
    if (*c.charset != '\0') {
      args.insert(args.begin(), {"--charset", c.charset});
    }
    const ScanRun run = scan(args);
    EXPECT_EQ(run.status, 0);
    const std::vector<nlohmann::json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u);
    // The text is UTF-8 whatever character set was asked for, so the one byte E9 comes out as C3
    // A9 in each case.
    EXPECT_EQ(lines[0]["text"], "caf\xC3\xA9!");
    // value() returns false when the key is absent, so a row without fallback passes whether the
    // field is left out or written as false.
    EXPECT_EQ(lines[0].value("charsetFallback", false), c.fallback);
  }
}

TEST(TavoliScan, RequiredAddOnsFilterEanSymbolsAndFollowTheText) {
  const std::string plain = kFixtures + "/oned/ean13.png";
  const std::string two = kFixtures + "/oned/ean13-addon2.png";
  const std::string five = kFixtures + "/oned/ean13-addon5.png";

  struct Case {
    std::string lengths;  // empty: no add-on required
    std::string file;
    std::string out;  // empty: not reported
  };

  // With no required length the add-on is optional and is printed after a space when present. With
  // a list, one matching length is enough: `2,5` accepts both add-on pictures and still drops the
  // plain symbol.
  const Case cases[] = {
      {"", plain, "EAN_13: 5012345678900\n"},
      {"", two, "EAN_13: 5012345678900 12\n"},
      {"", five, "EAN_13: 5012345678900 51234\n"},
      {"2", plain, ""},
      {"2", two, "EAN_13: 5012345678900 12\n"},
      {"2", five, ""},
      {"5", two, ""},
      {"5", five, "EAN_13: 5012345678900 51234\n"},
      {"2,5", plain, ""},
      {"2,5", two, "EAN_13: 5012345678900 12\n"},
      {"2,5", five, "EAN_13: 5012345678900 51234\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengths + " " + c.file);
    std::vector<std::string> args = {c.file};
    if (!c.lengths.empty()) {
      args.insert(args.begin(), {"--ean-extensions", c.lengths});
    }
    const ScanRun run = scan(args);
    EXPECT_EQ(run.out, c.out);
    // A symbol dropped for its missing add-on ends like a picture with no symbol at all, with
    // status 1 and not an error.
    EXPECT_EQ(run.status, c.out.empty() ? 1 : 0);
  }
}

// Three symbols give four lines: one for each part, then one for the joined message. The parts are
// compared by position, so they must be reported in sequence order.
TEST(TavoliScan, StructuredAppendPartsCountFromOneAndTheJoinedMessageNamesThem) {
  const ScanRun run = scan({"--json", kFixtures + "/cli/structured-append.png"});
  EXPECT_EQ(run.status, 0);
  const std::vector<nlohmann::json> lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 4u);
  const std::vector<std::string> texts = {"Tavoli structur", "ed append parts", " joined"};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i]["text"], texts[i]);
    // The loop counts from 0 and the reported index from 1, so the first part has index 1 of 3.
    // The parity is the same in every part and again in the joined message.
    EXPECT_EQ(lines[i]["structuredAppend"],
              nlohmann::json({{"index", i + 1}, {"total", 3}, {"parity", 81}}));
    // The sequence is given once, in structuredAppend, and must not appear a second time as a
    // metadata entry.
    EXPECT_FALSE(lines[i]["metadata"].contains("STRUCTURED_APPEND_SEQUENCE"));
  }
  // The parts are joined without adding anything: the space before `joined` belongs to the third
  // part, and `structur` and `ed` meet in the middle of a word.
  EXPECT_EQ(lines[3]["text"], "Tavoli structured append parts joined");
  EXPECT_EQ(lines[3]["structuredAppend"],
            nlohmann::json::parse(R"({"joined": [1, 2, 3], "total": 3, "parity": 81})"));
}

TEST(TavoliScan, HelpAndVersionExitZero) {
  const ScanRun help = scan({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option : {"--max-pixels", "--max-symbols", "--first", "--raw"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const ScanRun version = scan({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("tavoli-scan"), std::string::npos);
}

TEST(TavoliScan, FormatNamesAreCaseInsensitive) {
  // Only a refusal of the names is tested here, not what is read. It also covers the short and the
  // long option used together in one command.
  EXPECT_NE(scan({"-f", "qr_code", "--format", "Code_128", kPicture}).status, 2);
}

TEST(TavoliScan, UnreadableAndBrokenFilesInPlainOutput) {
  struct Case {
    std::string file;
    int status;
    std::string err;
  };

  // Each entry is only the start of the message: the file name, a colon and a space. The reason
  // that follows is left open.
  const Case cases[] = {
      {kMissing, 2, kMissing + ": "},
      {kCorrupt, 2, kCorrupt + ": "},
      {kText, 2, kText + ": "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const ScanRun run = scan({c.file});
    EXPECT_EQ(run.status, c.status);
    // rfind() with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.err.rfind(c.err, 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

// Pictures that are decoded alternate with files that fail, which need different amounts of work.
// With four jobs they may finish out of order, yet the output must follow the arguments.
TEST(TavoliScan, JsonLinesKeepArgumentOrderUnderParallelJobs) {
  std::vector<std::string> files;
  for (int i = 0; i < 12; ++i) {
    // The remainder picks the file: 0, 3, 6 and 9 are readable, 1, 4, 7 and 10 are missing, and 2,
    // 5, 8 and 11 are corrupt.
    files.push_back(i % 3 == 0 ? kPicture : (i % 3 == 1 ? kMissing : kCorrupt));
  }
  std::vector<std::string> args = {"--json", "--jobs", "4"};
  args.insert(args.end(), files.begin(), files.end());
  const ScanRun run = scan(args);
  // Four files are read, but an error in any file decides the status of the whole run.
  EXPECT_EQ(run.status, 2);
  const auto lines = jsonLines(run.out);
  // The counts match because kPicture holds one symbol and a failed file also gives one line. A
  // picture with several symbols would shift the indexes used below.
  ASSERT_EQ(lines.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i]["file"], files[i]);
    EXPECT_EQ(lines[i].contains("error"), files[i] != kPicture);
  }
}

// The same outcome goes to different streams: plain output leaves standard output empty and puts
// the message on standard error, while --json writes an object with a null text to standard
// output.
TEST(TavoliScan, NothingFoundIsExitOneWithNullText) {
  const std::string& blank = kBlank;
  const ScanRun plain = scan({blank});
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.err, blank + ": Unreadable!\n");
  EXPECT_TRUE(plain.out.empty());

  const ScanRun json = scan({"--json", blank});
  EXPECT_EQ(json.status, 1);
  const auto lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["file"], blank);
  EXPECT_TRUE(lines[0]["text"].is_null());
}

// The dash takes the place of the file name in JSON and in error messages alike, and the statuses
// are those of a named file: 1 for a blank picture, 2 for a corrupt one.
TEST(TavoliScan, StandardInputIsNamedDash) {
  const ScanRun run = scan({"--json", "-"}, kBlank);
  EXPECT_EQ(run.status, 1);
  const auto lines = jsonLines(run.out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["file"], "-");

  const ScanRun corrupt = scan({"-"}, kCorrupt);
  EXPECT_EQ(corrupt.status, 2);
  EXPECT_EQ(corrupt.err.rfind("-: ", 0), 0u) << corrupt.err;
}

TEST(TavoliScan, MaxPixelsRefusesLargePictures) {
  // A picture over the limit is an error with status 2, not a picture in which nothing was found.
  const ScanRun run = scan({"--max-pixels", "100", kPicture});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("exceeds"), std::string::npos) << run.err;
}

// Two different formats in one picture and two symbols of the same format are separate cases:
// neither may hide the other symbol.
TEST(TavoliScan, PlainOutputGivesEverySymbolWithItsFormat) {
  const ScanRun one = scan({kSeveral});
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(sortedLines(one.out), kSeveralLines);
  EXPECT_TRUE(one.err.empty()) << one.err;

  const ScanRun sameFormat = scan({kTwoQrCodes});
  EXPECT_EQ(sameFormat.status, 0);
  EXPECT_EQ(sortedLines(sameFormat.out),
            (std::vector<std::string>{"QR_CODE: Tavoli first", "QR_CODE: Tavoli second"}));

  // With several files every line names its file, and a file's lines stay together.
  const ScanRun two = scan({"--jobs", "2", kSeveral, kBlank, kPicture});
  // The blank picture in the middle sets the status to 1 although the files on both sides of it
  // are read.
  EXPECT_EQ(two.status, 1);
  std::vector<std::string> expected;
  for (const std::string& line : kSeveralLines) {
    // Every line gets the same prefix, so the list stays in sorted order and can be compared with
    // sortedLines().
    expected.push_back(kSeveral + ": " + line);
  }
  const std::string last = kPicture + ": CODE_128: TAVOLI-128";
  // The output is cut just before the last file's line, with 1 more for its line feed. What is
  // left must be exactly the lines of the first file, which shows that the two files' lines are
  // not mixed.
  EXPECT_EQ(two.out.substr(two.out.size() - last.size() - 1), last + "\n");
  EXPECT_EQ(sortedLines(two.out.substr(0, two.out.size() - last.size() - 1)), expected);
  EXPECT_EQ(two.err, kBlank + ": Unreadable!\n");
}

TEST(TavoliScan, JsonGivesAnObjectPerSymbolWithItsOutline) {
  const ScanRun run = scan({"--json", kSeveral, kBlank});
  EXPECT_EQ(run.status, 1);
  const auto lines = jsonLines(run.out);
  // Three symbols from the first picture and one line for the blank one, which still gets an
  // object of its own.
  ASSERT_EQ(lines.size(), 4u);
  std::vector<std::string> read;
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const nlohmann::json& line = lines[i];
    EXPECT_EQ(line["file"], kSeveral);
    read.push_back(line["format"].get<std::string>() + ": " + line["text"].get<std::string>());
    EXPECT_TRUE(line["rawBytes"].is_string());
    EXPECT_FALSE(line["points"].empty());
    EXPECT_TRUE(line["orientation"].is_number_integer());
    EXPECT_TRUE(line["metadata"].is_object());
    // Four corners inside the picture (282 x 260), around a symbol of some size.
    const nlohmann::json& position = line["position"];
    ASSERT_EQ(position.size(), 4u);
    // The start values lie far outside any corner accepted below, so the first corner replaces
    // both.
    double minX = 1e9;
    double maxX = -1e9;
    for (const nlohmann::json& corner : position) {
      ASSERT_EQ(corner.size(), 2u);
      // One pixel of slack on each side: x may run from -1 to 283 in a picture 282 wide, and y
      // from -1 to 261 in one 260 high.
      EXPECT_GE(corner[0].get<double>(), -1.0);
      EXPECT_LE(corner[0].get<double>(), 283.0);
      EXPECT_GE(corner[1].get<double>(), -1.0);
      EXPECT_LE(corner[1].get<double>(), 261.0);
      minX = std::min(minX, corner[0].get<double>());
      maxX = std::max(maxX, corner[0].get<double>());
    }
    // Catches an outline whose corners lie inside the picture but have collapsed into a point or a
    // narrow strip.
    EXPECT_GT(maxX - minX, 50.0);
  }
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, kSeveralLines);
  EXPECT_EQ(lines[3]["file"], kBlank);
  EXPECT_TRUE(lines[3]["text"].is_null());
}

TEST(TavoliScan, MaxSymbolsAndFirstLimitEachPicture) {
  struct Case {
    std::vector<std::string> options;
    std::size_t lines;
  };

  // The picture holds three symbols, so a limit of 2 cuts one off and a limit of 5 changes
  // nothing. `-1` is the short form of --first, not a negative number.
  const Case cases[] = {
      {{}, 3},     {{"--max-symbols", "2"}, 2}, {{"--max-symbols", "5"}, 3}, {{"--first"}, 1},
      {{"-1"}, 1}, {{"-1", "--json"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args = c.options;
    args.push_back(kSeveral);
    const ScanRun run = scan(args);
    EXPECT_EQ(run.status, 0);
    // Plain and JSON output both use one line per symbol, so counting lines counts symbols in
    // either form.
    EXPECT_EQ(sortedLines(run.out).size(), c.lines) << run.out;
  }
}

TEST(TavoliScan, ControlCharactersAreEscapedUnlessRaw) {
  const ScanRun plain = scan({kControls});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out, "QR_CODE: " + kControlsText + "\n");

  const ScanRun raw = scan({"--raw", kControls});
  EXPECT_EQ(raw.status, 0);
  // Raw output has no format name and no escapes: the text is written byte for byte, and one line
  // feed is added at the end.
  EXPECT_EQ(raw.out, "line one\nline two\t\x1b[31mred\\\n");

  const ScanRun json = scan({"--json", kControls});
  const auto lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 1u);
  // This compares the text after parsing. In the output itself the line feed has to be escaped, or
  // jsonLines() would split the object in two.
  EXPECT_EQ(lines[0]["text"], "line one\nline two\t\x1b[31mred\\");
}

}  // namespace

// A document's lines name file and page even when it is the only argument. No line is expected for
// the first page, and the status is 0 all the same.
TEST(TavoliScan, EveryPageOfADocumentIsReadAndNamed) {
  const std::string tiff = kFixtures + "/formats/pages-4.tif";
  const ScanRun plain = scan({tiff});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, tiff + "[page 2]: QR_CODE: TAVOLI M\n" + tiff +
                           "[page 3]: QR_CODE: TAVOLI Q\n" + tiff +
                           "[page 4]: QR_CODE: TAVOLI H\n");

  const std::string pdf = kFixtures + "/formats/two-pages.pdf";
  const ScanRun json = scan({"--json", "--dpi", "150", pdf, kPicture});
  EXPECT_EQ(json.status, 0) << json.err;
  const std::vector<nlohmann::json> lines = jsonLines(json.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["text"], "TAVOLI H");
  EXPECT_EQ(lines[0]["page"], 2);
  // A single picture's lines carry no page.
  EXPECT_FALSE(lines[1].contains("page"));
}

// The files read here are called `symbol` and `z.picture`, so a picture is not recognized by a
// usual extension. The expected order is that of the names, `a` before `b`, even with three jobs.
TEST(TavoliScan, DirectoriesAreWalkedInNameOrderWithRecursive) {
  const std::string tree = kFixtures + "/cli/tree";
  const ScanRun run = scan({"-r", "-j", "3", tree});
  // The dangling link is an error; the text file is not a picture and is skipped silently.
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out,
            tree + "/a/symbol: QR_CODE: TAVOLI L\n" + tree + "/b/c/z.picture: QR_CODE: TAVOLI L\n");
  EXPECT_NE(run.err.find(tree + "/b/dangling: No such file or directory\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(tree + "/b/c/loop: symbolic link loop, not followed\n"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(tree + "/b/blank.pgm: Unreadable!\n"), std::string::npos) << run.err;
  // Inside a walked directory a text file is passed over, whereas one named on the command line is
  // an error with status 2.
  EXPECT_EQ(run.err.find("notes.txt"), std::string::npos) << run.err;

  // Without -r the directory is refused with a hint, but the picture after it is still read and
  // printed.
  const ScanRun withoutRecursive = scan({tree, kPicture});
  EXPECT_EQ(withoutRecursive.status, 2);
  EXPECT_NE(withoutRecursive.err.find(tree + ": is a directory (-r scans directories)"),
            std::string::npos)
      << withoutRecursive.err;
  EXPECT_NE(withoutRecursive.out.find(kPicture + ": CODE_128: "), std::string::npos);
}

// Standard error is captured here and is not a terminal, so progress stays off until --progress
// asks for it.
TEST(TavoliScan, SummaryAndProgressGoToStandardError) {
  const ScanRun quiet = scan({kPicture, kBlank, kCorrupt});
  EXPECT_EQ(quiet.err.find('\r'), std::string::npos) << "no progress line off a terminal";
  EXPECT_EQ(quiet.err.find("tavoli-scan:"), std::string::npos);

  const ScanRun run = scan({"--summary", "--progress", kPicture, kBlank, kCorrupt, kPicture});
  EXPECT_EQ(run.status, 2);
  // The progress line was drawn and erased (carriage returns) before the summary.
  EXPECT_NE(run.err.find("\r[1/4]"), std::string::npos) << run.err;
  // The search starts two characters before the end to skip the final line feed. It stops at the
  // carriage return or line feed before the summary, so the text after it is the summary alone.
  const std::size_t lastLine = run.err.find_last_of("\r\n", run.err.size() - 2);
  const std::string summary = run.err.substr(lastLine + 1);
  // kPicture is given twice and counts twice, hence 2 symbols in 4 files. The running time varies,
  // so only the text around it is compared.
  EXPECT_TRUE(summary.starts_with("tavoli-scan: 4 files, 2 symbols, 1 unreadable, 1 error, "))
      << summary;
  EXPECT_TRUE(summary.ends_with(" s\n")) << summary;
}
