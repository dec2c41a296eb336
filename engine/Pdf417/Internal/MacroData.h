// What a Macro PDF417 control block says about the file a symbol belongs to.
#pragma once

#include <cstdint>
#include <string>

#include "engine/DecoderResult.h"

namespace tavoli::Pdf417::Internal {

// Attached to a TDecoderResult as its Other() when the symbol holds a control block. Absent
// optional fields keep their defaults (−1, empty).
class TMacroData final : public TDecoderResultOther {
 public:
  int segmentIndex = -1;  // 0-based
  std::string fileId;     // each file ID codeword as three decimal digits
  bool lastSegment = false;
  std::string fileName;
  int segmentCount = -1;
  std::int64_t timeStamp = -1;
  std::string sender;
  std::string addressee;
  std::int64_t fileSize = -1;
  int checksum = -1;
};

}  // namespace tavoli::Pdf417::Internal
