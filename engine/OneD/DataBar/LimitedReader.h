// GS1 DataBar Limited read from single rows.
#pragma once

#include <memory>
#include <vector>

#include "engine/OneD/DataBar/RowRuns.h"
#include "engine/OneD/OneDReader.h"

namespace tavoli::OneD::DataBar {

// Looks along the row's runs for a one-module guard bar after light, two data characters with
// the check character between them and the one-module space and bar of the right guard; reads
// them when the check character agrees with the data characters. One reader serves one scan at
// a time.
class TDataBarLimitedReader final : public TOneDReader {
 public:
  TDataBarLimitedReader() = default;

  // "01" and the GTIN-14 (gs1 text, symbology identifier ]e0) and two points, or nullptr.
  [[nodiscard]] std::unique_ptr<TReadResult> decodeRow(int rowNumber, Common::TBitArray& row,
                                                       const TDecodeHints* hints) override;

  // A checksum modulo 89 lets a chance pattern through now and then in a busy photo; a second
  // row that reads the same rules it out.
  [[nodiscard]] bool needsSecondRow() const noexcept override { return true; }

  [[nodiscard]] bool searchesWholeRow() const noexcept override { return true; }

  // The guards and three characters: 23 bars.
  [[nodiscard]] int minimumBars() const noexcept override { return 23; }

 private:
  // The GTIN digits of the symbol whose left guard bar is run `guard`, or a negative number.
  [[nodiscard]] std::int64_t numberAt(std::size_t guard) const;

  TMeasuredRow FRow;
};

}  // namespace tavoli::OneD::DataBar
