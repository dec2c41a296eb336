/*
 * Reads a five-digit add-on through the shared routine of TUPCEANReader and accepts it when the
 * check digit spelled by the parity pattern equals the one computed from the digits. An accepted
 * read then gets a price text, made from the digits left in the member buffer. That buffer and the
 * run counters are reused from call to call, so calls on one instance must not overlap.
 */
#include "engine/OneD/UPCEANExtension5Support.h"

#include "engine/OneD/UPCEANReader.h"

namespace tavoli::OneD {

namespace {

// Parity of the five digits (bit 4 = first digit, G = 1) for check digits 0-9; ISO/IEC 15420.
constexpr std::array<int, 10> kCheckDigitEncodings{0x18, 0x14, 0x12, 0x11, 0x0C,
                                                   0x06, 0x03, 0x0A, 0x09, 0x05};

// The check digit whose parity pattern is `lgPatternFound`, or -1.
int checkDigitFromParity(int lgPatternFound) {
  // Parity 0x06 stands at index 5, so it spells check digit 5; a pattern outside the table gives
  // -1 and the add-on is refused.
  for (int d = 0; d < 10; ++d) {
    if (lgPatternFound == kCheckDigitEncodings[static_cast<std::size_t>(d)]) {
      return d;
    }
  }
  return -1;
}

int digitValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

}  // namespace

int TUPCEANExtension5Support::addOnCheckDigit(std::string_view s) {
  const int length = static_cast<int>(s.size());
  int sum = 0;
  for (int i = length - 2; i >= 0; i -= 2) {
    sum += digitValue(s[static_cast<std::size_t>(i)]);
  }
  // The first sum is tripled here and again with the whole below, which makes its weight 9.
  // "51299": (9 + 1) x 3 = 30, plus 9 + 2 + 5 = 46, times 3 = 138, so the check digit is 8.
  sum *= 3;
  for (int i = length - 1; i >= 0; i -= 2) {
    sum += digitValue(s[static_cast<std::size_t>(i)]);
  }
  sum *= 3;
  return sum % 10;
}

std::string TUPCEANExtension5Support::formatSuggestedPrice(std::string_view raw) {
  std::string currency;
  switch (raw[0]) {
    case '0':
      currency = "?";
      break;
    case '5':
      currency = "$";
      break;
    case '9':
      // Reserved values of the add-on.
      if (raw == "90000") {
        return {};
      }
      if (raw == "99991") {
        return "0.00";
      }
      if (raw == "99990") {
        return "Used";
      }
      break;
    default:
      break;
  }
  // The first digit chose the currency; the other four are the amount in hundredths: "51299" gives
  // 1299, hence "$12.99".
  int rawAmount = 0;
  for (std::size_t i = 1; i < raw.size() && i < 5; ++i) {
    rawAmount = rawAmount * 10 + digitValue(raw[i]);
  }
  const int unitsValue = rawAmount / 100;
  const int hundredthsValue = rawAmount % 100;
  std::string hundredths = std::to_string(hundredthsValue);
  // Without the padding "50205" would read "$2.5" instead of "$2.05".
  if (hundredthsValue < 10) {
    hundredths.insert(hundredths.begin(), '0');
  }
  return currency + std::to_string(unitsValue) + "." + hundredths;
}

std::unique_ptr<TReadResult> TUPCEANExtension5Support::decodeRow(
    int rowNumber, const Common::TBitArray& row, std::array<int, 2> extensionStartRange) {
  // The parity pattern of the five digits spells their check digit.
  auto result =
      TUPCEANReader::readAddOn(rowNumber, row, extensionStartRange, 5, FDecodeMiddleCounters,
                               FDecodeRowStringBuffer, [](std::string_view digits, int parity) {
                                 const int checkDigit = checkDigitFromParity(parity);
                                 return checkDigit >= 0 && addOnCheckDigit(digits) == checkDigit;
                               });
  if (result) {
    result->putMetadata(
        TResultMetadataType::SUGGESTED_PRICE,
        TResultMetaData::CreateStringMetadata(formatSuggestedPrice(FDecodeRowStringBuffer)));
  }
  return result;
}

}  // namespace tavoli::OneD
