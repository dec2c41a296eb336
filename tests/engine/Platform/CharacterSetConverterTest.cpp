#include "engine/Platform/CharacterSetConverter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/DecodeHints.h"
#include "engine/StringUtils.h"

namespace tavoli::Platform {
namespace {

// Every name the ECI table, the character-set guess and the QR and Data Matrix parsers use, in
// the spellings they use, with a sample that tells the set apart from its neighbours.
TEST(TCharacterSetConverter, ConvertsSamplesOfEveryNameTheDecodersUse) {
  struct Case {
    std::string_view name;
    std::vector<std::uint8_t> bytes;
    std::string_view text;
  };

  const Case cases[] = {
      {"CP437", {0x82, 0xB0}, "é░"},
      {"ISO-8859-1", {'A', 0xE9}, "Aé"},
      {"ISO8859_1", {0xE9}, "é"},
      {"iso-8859-1", {0xE9}, "é"},
      {"ISO-8859-2", {0xB1}, "ą"},
      {"ISO8859_2", {0xB1}, "ą"},
      {"ISO-8859-3", {0xA1}, "Ħ"},
      {"ISO-8859-4", {0xA1}, "Ą"},
      {"ISO-8859-5", {0xB0}, "А"},
      {"ISO-8859-6", {0xC7}, "ا"},
      {"ISO-8859-7", {0xC1}, "Α"},
      {"ISO-8859-8", {0xE0}, "א"},
      {"ISO-8859-9", {0xF0}, "ğ"},
      {"ISO-8859-10", {0xA1}, "Ą"},
      {"ISO-8859-11", {0xA1}, "ก"},
      {"ISO-8859-13", {0xA1}, "”"},
      {"ISO-8859-14", {0xA1}, "Ḃ"},
      {"ISO-8859-15", {0xA4}, "€"},
      {"ISO8859_16", {0xA1}, "Ą"},
      // Code page 932: "\" and "~" stay themselves, NEC symbols and half-width katakana work.
      {"SJIS", {0x93, 0xFA, 0x5C, 0x7E, 0x87, 0x40, 0xB1}, "日\\~①ｱ"},
      {"Shift_JIS", {0x82, 0xA0}, "あ"},
      {"WINDOWS-1250", {0x8A}, "Š"},
      {"CP1250", {0x8A}, "Š"},
      {"WINDOWS-1251", {0xC0}, "А"},
      {"CP1251", {0xC0}, "А"},
      {"WINDOWS-1252", {0x80}, "€"},
      {"CP1252", {0x80}, "€"},
      {"WINDOWS-1253", {0xC1}, "Α"},
      {"WINDOWS-1254", {0xF0}, "ğ"},
      {"WINDOWS-1255", {0xE0}, "א"},
      {"WINDOWS-1256", {0xC7}, "ا"},
      {"CP1256", {0xC7}, "ا"},
      {"UTF-16BE", {0x00, 'A', 0xD8, 0x3D, 0xDE, 0x00}, "A😀"},
      {"UNICODEBIG", {0xD8, 0x3D, 0xDE, 0x00}, "😀"},
      {"UTF-8", {0xE4, 0xB8, 0xAD}, "中"},
      {"UTF8", {0xC3, 0xA9}, "é"},
      {"US-ASCII", {'h', 'i'}, "hi"},
      {"BIG5", {0xA4, 0xA4}, "中"},
      {"GB18030", {0xD6, 0xD0, 0x81, 0x30, 0x81, 0x30}, "中\u0080"},
      // Read as GBK, which adds characters such as 丂 (0x8140) to GB 2312.
      {"GB2312", {0xD6, 0xD0, 0x81, 0x40}, "中丂"},
      {"GBK", {0x81, 0x40}, "丂"},
      {"EUC_CN", {0xD6, 0xD0}, "中"},
      {"EUC-KR", {0xB0, 0xA1}, "가"},
      {"EUC_KR", {0xB0, 0xA1}, "가"},
      {"EUC-JP", {0xC6, 0xFC}, "日"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCharacterSetConverter converter(c.name);
    ASSERT_TRUE(converter.isSupported()) << converter.errorMessage();
    const std::optional<std::string> text = converter.toUtf8(c.bytes);
    ASSERT_TRUE(text.has_value()) << converter.errorMessage();
    EXPECT_EQ(*text, c.text);
    EXPECT_EQ(convertToUtf8(c.bytes, c.name), text);
  }
}

// Bytes a set does not define, or a character cut off at the end, are not text: the
// conversion fails, and the parsers report nothing decoded instead of guessing.
TEST(TCharacterSetConverter, RejectsBytesThatAreNotTextInTheSet) {
  struct Case {
    std::string_view name;
    std::vector<std::uint8_t> bytes;
  };

  const Case cases[] = {
      {"UTF-8", {0xC3, 0x28}}, {"UTF-8", {'a', 0xC3}},   {"UTF-8", {0xFF}},
      {"US-ASCII", {0x80}},    {"ISO-8859-3", {0xA5}},   {"SJIS", {0x82}},
      {"SJIS", {0x82, 0x20}},  {"UTF-16BE", {0x00}},     {"UTF-16BE", {0xD8, 0x3D, 0x00, 'A'}},
      {"EUC-KR", {0xB0}},      {"GB2312", {0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCharacterSetConverter converter(c.name);
    EXPECT_EQ(converter.toUtf8(c.bytes), std::nullopt);
    EXPECT_FALSE(converter.errorMessage().empty());
    EXPECT_EQ(convertToUtf8(c.bytes, c.name), std::nullopt);
  }

  // A failure leaves nothing behind for the next conversion with the same converter.
  TCharacterSetConverter utf16("UTF-16BE");
  EXPECT_EQ(utf16.toUtf8(std::vector<std::uint8_t>{0x00, 'A', 0xD8, 0x3D}), std::nullopt);
  EXPECT_EQ(utf16.toUtf8(std::vector<std::uint8_t>{0x00, 'B'}), "B");
  EXPECT_TRUE(utf16.errorMessage().empty());

  // A CHARACTER_SET hint is trusted as it stands: bytes that are not UTF-8 then give nothing.
  const std::vector<std::uint8_t> latin1{'c', 'a', 'f', 0xE9};
  TDecodeHints hints;
  hints.put(TDecodeHintType::CHARACTER_SET, std::string("UTF-8"));
  EXPECT_EQ(convertToUtf8(latin1, TStringUtils::guessEncoding(latin1, &hints)), std::nullopt);
  EXPECT_EQ(convertToUtf8(latin1, TStringUtils::guessEncoding(latin1, nullptr)), "café");
}

TEST(TCharacterSetConverter, UnknownNamesAreUnsupported) {
  // Conversion options such as //IGNORE would silently drop invalid bytes.
  for (const std::string_view name :
       {"", "NO-SUCH-CHARSET", "UTF-8//IGNORE", "ISO-8859-1//TRANSLIT", "UTF 8", "UTF-8\n"}) {
    SCOPED_TRACE(name);
    TCharacterSetConverter converter(name);
    EXPECT_FALSE(converter.isSupported());
    EXPECT_FALSE(converter.errorMessage().empty());
    EXPECT_EQ(converter.toUtf8(std::vector<std::uint8_t>{'A'}), std::nullopt);
  }
}

TEST(TCharacterSetConverter, ConvertsLongAndEmptyInput) {
  // Box drawing in CP437 takes three UTF-8 bytes per byte, more than the first guess of space.
  const std::vector<std::uint8_t> shades(5000, 0xB0);
  std::string expected;
  for (std::size_t i = 0; i < shades.size(); ++i) {
    expected += "░";
  }
  EXPECT_EQ(convertToUtf8(shades, "CP437"), expected);
  EXPECT_EQ(convertToUtf8({}, "UTF-8"), "");
}

TEST(TCharacterSetConverter, MovedConverterKeepsWorking) {
  TCharacterSetConverter first("ISO-8859-1");
  TCharacterSetConverter second(std::move(first));
  EXPECT_EQ(second.toUtf8(std::vector<std::uint8_t>{0xE9}), "é");
  TCharacterSetConverter third("UTF-8");
  third = std::move(second);
  EXPECT_EQ(third.toUtf8(std::vector<std::uint8_t>{0xE9}), "é");
}

}  // namespace
}  // namespace tavoli::Platform
