#include "engine/CharacterSetECI.h"

#include <array>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/Exceptions.h"
#include "engine/Platform/AsciiCase.h"

namespace tavoli {

namespace {

struct TEciRow {
  int value;
  std::array<std::string_view, 4> names;  // the first one is the encoding name; empty ones unused
};

// In registration order: a name in several rows belongs to the last of them, and that order
// puts 170 between 27 and 28. ECI 12, 16 and 18 decode with the first name of their row, which
// is that of another part of ISO 8859.
constexpr std::array<TEciRow, 30> kEciRows{{
    {0, {"CP437"}},
    {1, {"ISO-8859-1", "ISO8859_1"}},
    {2, {"CP437"}},
    {3, {"ISO-8859-1", "ISO8859_1"}},
    {4, {"ISO-8859-2", "ISO8859_2"}},
    {5, {"ISO-8859-3", "ISO8859_3"}},
    {6, {"ISO-8859-4", "ISO8859_4"}},
    {7, {"ISO-8859-5", "ISO8859_5"}},
    {8, {"ISO-8859-6", "ISO8859_6"}},
    {9, {"ISO-8859-7", "ISO8859_7"}},
    {10, {"ISO-8859-8", "ISO8859_8"}},
    {11, {"ISO-8859-9", "ISO8859_9"}},
    {12, {"ISO-8859-4", "ISO-8859-10", "ISO8859_10"}},
    {13, {"ISO-8859-11", "ISO8859_11"}},
    {15, {"ISO-8859-13", "ISO8859_13"}},
    {16, {"ISO-8859-1", "ISO-8859-14", "ISO8859_14"}},
    {17, {"ISO-8859-15", "ISO8859_15"}},
    {18, {"ISO-8859-3", "ISO-8859-16", "ISO8859_16"}},
    {20, {"SJIS", "Shift_JIS"}},
    {21, {"WINDOWS-1250", "CP1250"}},
    {22, {"WINDOWS-1251", "CP1251"}},
    {23, {"WINDOWS-1252", "CP1252"}},
    {24, {"WINDOWS-1256", "CP1256"}},
    {25, {"UTF-16BE", "UNICODEBIG"}},
    {26, {"UTF-8", "UTF8"}},
    {27, {"US-ASCII"}},
    {170, {"US-ASCII"}},
    {28, {"BIG5"}},
    {29, {"GB18030", "GB2312", "EUC_CN", "GBK"}},
    {30, {"EUC-KR", "EUC_KR"}},
}};

class TEciTable {
 public:
  TEciTable() {
    for (const TEciRow& row : kEciRows) {
      const TCharacterSetECI& eci = FRows.emplace_back(row.value, std::string(row.names[0]));
      FByValue[row.value] = &eci;
      // Names are keyed in upper case, the form lookups use, so that one registered with
      // lower-case letters ("Shift_JIS") can be found too.
      for (const std::string_view name : row.names) {
        if (name.empty()) {
          break;
        }
        FByName[Platform::toAsciiUpper(name)] = &eci;
      }
    }
  }

  [[nodiscard]] const TCharacterSetECI* byValue(int value) const {
    const auto it = FByValue.find(value);
    return it == FByValue.end() ? nullptr : it->second;
  }

  [[nodiscard]] const TCharacterSetECI* byUpperCaseName(const std::string& name) const {
    const auto it = FByName.find(name);
    return it == FByName.end() ? nullptr : it->second;
  }

 private:
  std::deque<TCharacterSetECI> FRows;  // a deque keeps the addresses the indexes hold
  std::map<int, const TCharacterSetECI*> FByValue;
  std::map<std::string, const TCharacterSetECI*> FByName;
};

const TEciTable& eciTable() {
  static const TEciTable table;
  return table;
}

}  // namespace

const TCharacterSetECI* TECI::getECIByValue(int value) {
  if (value < 0 || value > 999999) {
    throw EArgumentException("Bad ECI value: " + std::to_string(value));
  }
  return TCharacterSetECI::getCharacterSetECIByValue(value);
}

TCharacterSetECI::TCharacterSetECI(int value, std::string encodingName)
    : TECI(value), FEncodingName(std::move(encodingName)) {}

const TCharacterSetECI* TCharacterSetECI::getCharacterSetECIByValue(int value) {
  if (value < 0 || value >= 900) {
    return nullptr;
  }
  return eciTable().byValue(value);
}

const TCharacterSetECI& TCharacterSetECI::getCharacterSetECIByName(std::string_view name) {
  const TCharacterSetECI* eci = eciTable().byUpperCaseName(Platform::toAsciiUpper(name));
  if (eci == nullptr) {
    throw std::out_of_range("Item not found");
  }
  return *eci;
}

}  // namespace tavoli
