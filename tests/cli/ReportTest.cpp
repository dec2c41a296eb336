/*
 * Builds outcomes by hand, without decoding a picture, and checks how they are written as JSON
 * objects, as plain lines on two streams and as escaped text. Two helpers supply the symbols: one
 * with nearly every field filled, one with little more than a text, and the tests then change
 * single fields. Expected JSON is parsed before it is compared, so key order and spacing do not
 * matter.
 */
#include "cli/Report.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavoli::cli {
namespace {

Barcode qrCode(std::string text) {
  Barcode barcode;
  barcode.format = BarcodeFormat::QR_CODE;
  barcode.text = std::move(text);
  // The last byte is below 0x10 to show that the hex text keeps its leading zero: `40ab0f`.
  barcode.bytes = {0x40, 0xAB, 0x0F};
  // These values are exact in binary, so they survive the change from float to the JSON number and
  // can be compared for equality.
  barcode.points = {{1.5f, 2.0f}, {10.0f, -3.25f}};
  barcode.position = {Point{0.0f, 0.0f}, Point{20.0f, 1.0f}, Point{19.0f, 21.0f},
                      Point{-1.0f, 20.0f}};
  barcode.orientation = 3;
  barcode.ecLevel = "M";
  barcode.byteSegments = {{0xC3, 0xA9}};
  barcode.symbologyIdentifier = "]Q1";
  // Part 2 of 2, with parity 0x5A, which JSON shows as the decimal 90. Tests that want a symbol
  // outside a sequence have to reset this field.
  barcode.structuredAppend = StructuredAppend{2, 2, 0x5A, {}};
  return barcode;
}

Barcode ean13(std::string text) {
  Barcode barcode;
  barcode.format = BarcodeFormat::EAN_13;
  barcode.text = std::move(text);
  barcode.symbologyIdentifier = "]E0";
  return barcode;
}

// A symbol and the JSON expected of some of its fields.
struct MetadataCase {
  const char* name;
  Barcode barcode;
  const char* json;
};

TEST(Report, JsonGivesEveryPartOfEachSymbolInReadOrder) {
  const FileOutcome outcome{"a.png", {qrCode("line 1\r\nline 2 ü"), ean13("5901234123457")}, {}};
  const std::vector<nlohmann::json> lines = toJsonLines(outcome);
  ASSERT_EQ(lines.size(), 2u);
  // The whole object is compared, so an extra key fails as well as a missing one. Integers and
  // floating-point numbers are equal by value here, which lets `[0, 0]` match corners stored as
  // floats.
  EXPECT_EQ(lines[0], nlohmann::json::parse(R"({
    "file": "a.png", "format": "QR_CODE", "text": "line 1\r\nline 2 ü", "rawBytes": "40ab0f",
    "points": [[1.5, 2.0], [10.0, -3.25]], "position": [[0, 0], [20, 1], [19, 21], [-1, 20]],
    "orientation": 3, "symbologyIdentifier": "]Q1", "gs1": false,
    "structuredAppend": {"index": 2, "total": 2, "parity": 90},
    "metadata": {"BYTE_SEGMENTS": ["c3a9"], "ERROR_CORRECTION_LEVEL": "M", "ORIENTATION": 3}})"));
  // An upright symbol with no metadata still has every key, and an empty metadata object.
  EXPECT_EQ(lines[1], nlohmann::json::parse(R"({
    "file": "a.png", "format": "EAN_13", "text": "5901234123457", "rawBytes": "", "points": [],
    "position": [[0, 0], [0, 0], [0, 0], [0, 0]], "orientation": 0, "symbologyIdentifier": "]E0",
    "gs1": false, "metadata": {}})"));
}

// The fields are set by hand: the add-on 52495 and the price $24.95 are passed on independently,
// and nothing is worked out from the add-on here. An orientation of 0 adds no metadata entry.
TEST(Report, JsonMetadataComesFromTheTypedFields) {
  Barcode addOn = ean13("5901234123457");
  addOn.addOn = "12";
  addOn.issueNumber = "12";
  addOn.possibleCountry = "PL";
  Barcode price = ean13("5901234123457");
  price.addOn = "52495";
  price.suggestedPrice = "$24.95";

  const MetadataCase cases[] = {
      {"issue number", addOn,
       R"({"UPC_EAN_EXTENSION": "12", "ISSUE_NUMBER": "12", "POSSIBLE_COUNTRY": "PL"})"},
      {"price", price, R"({"UPC_EAN_EXTENSION": "52495", "SUGGESTED_PRICE": "$24.95"})"},
  };
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = toJsonLines(FileOutcome{"a.png", {c.barcode}, {}});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["metadata"], nlohmann::json::parse(c.json));
  }
}

TEST(Report, JsonGivesGs1SequencesAndFallbacksAsFieldsOfTheSymbol) {
  // The literal is split after \x1D because a hex escape takes in every hex digit that follows, so
  // the 2 and 1 of `21X` would become part of it.
  Barcode gs1 = qrCode(
      "01095011015300031714070410AB-123\x1D"
      "21X");
  gs1.symbologyIdentifier = "]Q3";
  gs1.gs1 = true;
  gs1.structuredAppend.reset();
  Barcode joined = qrCode("whole message");
  // A filled list of parts marks a joined message: JSON then gives `joined` in place of `index`,
  // so the 0 here is not shown.
  joined.structuredAppend = StructuredAppend{0, 3, 7, {1, 2, 3}};
  Barcode fallback = qrCode("caf\xC3\xA9");
  fallback.structuredAppend.reset();
  fallback.characterSetFallback = true;

  const std::vector<std::string> kKeys = {"symbologyIdentifier", "gs1", "structuredAppend",
                                          "charsetFallback"};
  const MetadataCase cases[] = {
      {"GS1", gs1, R"({"symbologyIdentifier": "]Q3", "gs1": true})"},
      {"joined sequence", joined,
       R"({"symbologyIdentifier": "]Q1", "gs1": false,
           "structuredAppend": {"joined": [1, 2, 3], "total": 3, "parity": 7}})"},
      {"character set fallback", fallback,
       R"({"symbologyIdentifier": "]Q1", "gs1": false, "charsetFallback": true})"},
  };
  for (const MetadataCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto lines = toJsonLines(FileOutcome{"a.png", {c.barcode}, {}});
    ASSERT_EQ(lines.size(), 1u);
    // Copies only the keys under test and only if present. The comparison therefore also proves
    // absence: charsetFallback must be missing, not false, for a symbol without fallback.
    nlohmann::json fields = nlohmann::json::object();
    for (const std::string& key : kKeys) {
      if (lines[0].contains(key)) {
        fields[key] = lines[0][key];
      }
    }
    EXPECT_EQ(fields, nlohmann::json::parse(c.json));
    EXPECT_EQ(lines[0]["text"], c.barcode.text);
  }
}

// The two objects exclude each other: a file without symbols has a null text and no error, a
// failed file has an error and no text.
TEST(Report, JsonForNothingFoundAndErrors) {
  EXPECT_EQ(toJsonLines(FileOutcome{"b.png", {}, {}}),
            std::vector{nlohmann::json::parse(R"({"file": "b.png", "text": null})")});
  EXPECT_EQ(
      toJsonLines(FileOutcome{"c.png", {}, "truncated PNG data"}),
      std::vector{nlohmann::json::parse(R"({"file": "c.png", "error": "truncated PNG data"})")});
}

TEST(Report, PlainOutputGivesALinePerSymbolWithItsFormat) {
  struct Case {
    const char* name;
    FileOutcome outcome;
    bool several;
    PlainStyle style;
    std::string out;
    std::string err;
  };

  // The expected output turns on two settings. Escaped lines carry the format, and the file name
  // too when there are several files. Raw lines carry neither, even with several files, and leave
  // the add-on out.
  const FileOutcome two{"a.png", {qrCode("hello"), ean13("5901234123457")}, {}};
  const FileOutcome controls{"a.png", {qrCode("one\ntwo\x1b[2J")}, {}};
  Barcode withAddOn = ean13("5901234123457");
  withAddOn.addOn = "12";
  const FileOutcome addOn{"a.png", {withAddOn}, {}};
  const Case cases[] = {
      {"single file", two, false, PlainStyle::Escaped, "QR_CODE: hello\nEAN_13: 5901234123457\n",
       ""},
      {"several files", two, true, PlainStyle::Escaped,
       "a.png: QR_CODE: hello\na.png: EAN_13: 5901234123457\n", ""},
      {"escaped", controls, false, PlainStyle::Escaped, "QR_CODE: one\\ntwo\\x1b[2J\n", ""},
      {"raw", controls, true, PlainStyle::Raw, "one\ntwo\x1b[2J\n", ""},
      {"add-on after the text", addOn, false, PlainStyle::Escaped, "EAN_13: 5901234123457 12\n",
       ""},
      {"raw leaves the add-on out", addOn, false, PlainStyle::Raw, "5901234123457\n", ""},
      {"unreadable", {"b.png", {}, {}}, false, PlainStyle::Escaped, "", "b.png: Unreadable!\n"},
      {"unreadable raw", {"b.png", {}, {}}, false, PlainStyle::Raw, "", "b.png: Unreadable!\n"},
      {"error",
       {"c.png", {}, "not a picture"},
       true,
       PlainStyle::Raw,
       "",
       "c.png: not a picture\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    std::ostringstream err;
    // Both streams are compared in every case, so a message sent to the wrong one fails twice.
    printPlain(c.outcome, c.several, c.style, out, err);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), c.err);
  }
}

TEST(Report, EscapingKeepsATextOnOneHarmlessLine) {
  struct Case {
    const char* name;
    std::string_view text;
    std::string_view escaped;
  };

  // Escaping works on bytes but judges whole UTF-8 sequences. U+009B is a control character, so
  // both its bytes are escaped, while U+00A0, just past that range, is kept. E0 80 AF is an
  // overlong slash, ED A0 80 a surrogate, and F4 90 80 80 would be U+110000. The explicit length 9
  // is needed because the text starts with a NUL, where a plain literal would end.
  const Case cases[] = {
      {"printable ASCII", "A-z 0~9 \"quoted\"", "A-z 0~9 \"quoted\""},
      {"named escapes", "a\nb\rc\td\\e", "a\\nb\\rc\\td\\\\e"},
      {"other C0 and DEL", std::string_view("\x00\x01\x1b[31m\x1f\x7f", 9),
       "\\x00\\x01\\x1b[31m\\x1f\\x7f"},
      {"valid UTF-8 kept", "\xC3\xBC \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 \xEF\xBF\xBD",
       "\xC3\xBC \xE4\xBD\xA0\xE5\xA5\xBD \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
      {"C1 controls",
       "\xC2\x9B"
       "2J\xC2\x85|\xC2\xA0",
       "\\xc2\\x9b2J\\xc2\\x85|\xC2\xA0"},
      {"lone continuation and bad leads", "\x80 \xC0\xAF \xFF", "\\x80 \\xc0\\xaf \\xff"},
      {"overlong and surrogate", "\xE0\x80\xAF \xED\xA0\x80", "\\xe0\\x80\\xaf \\xed\\xa0\\x80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"truncated at the end", "ok\xE4\xBD", "ok\\xe4\\xbd"},
      {"truncated before ASCII", "\xE4\xBD\n", "\\xe4\\xbd\\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escapeText(c.text), c.escaped);
  }
}

}  // namespace
}  // namespace tavoli::cli
