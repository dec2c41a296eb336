// Extended Channel Interpretation values and the character sets they select (AIM ECI, as used
// by QR Code and Data Matrix).
#pragma once

#include <string>
#include <string_view>

namespace tavoli {

class TCharacterSetECI;

// An ECI value.
class TECI {
 public:
  explicit TECI(int value) noexcept : Fvalue(value) {}

  [[nodiscard]] int value() const noexcept { return Fvalue; }

  // The character set of an ECI value; nullptr for 900 and above (no character set) and for
  // values the table lacks. Throws EArgumentException "Bad ECI value: " followed by the value
  // when it is below 0 or above 999999.
  [[nodiscard]] static const TCharacterSetECI* getECIByValue(int value);

 private:
  int Fvalue;
};

// One row of the ECI table: a value and the character-set name it decodes with. The rows are
// built once, on first use (thread-safely), never change and live until the program ends;
// callers hold pointers and never free them.
class TCharacterSetECI final : public TECI {
 public:
  TCharacterSetECI(int value, std::string encodingName);

  // The name bytes in this character set are converted with (see Platform/CharacterSetConverter).
  [[nodiscard]] const std::string& encodingName() const noexcept { return FEncodingName; }

  // The row for `value`; nullptr below 0, from 900 up and for values without a row.
  [[nodiscard]] static const TCharacterSetECI* getCharacterSetECIByValue(int value);

  // The row that owns `name`, compared without regard to ASCII case. When a name occurs in
  // several rows the last one registered owns it ("ISO-8859-1" → 16, "CP437" → 2). Throws
  // std::out_of_range "Item not found" for a name without a row.
  [[nodiscard]] static const TCharacterSetECI& getCharacterSetECIByName(std::string_view name);

 private:
  std::string FEncodingName;
};

}  // namespace tavoli
