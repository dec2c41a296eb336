// Builds QR symbols in memory for tests: bit streams, module grids with function patterns,
// format and version information and interleaved Reed–Solomon blocks, and pictures of them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/Common/BitMatrix.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "tavoli/Barcode.h"
#include "tests/support/ModuleRendering.h"

namespace tavoli::test {

// A growing bit stream, most significant bit first.
class TQrBitStream {
 public:
  // Appends the low `count` bits of `value`. REQUIRES: 0 <= count <= 32.
  TQrBitStream& append(std::uint32_t value, int count);

  // Appends each byte as 8 bits.
  TQrBitStream& appendBytes(std::span<const std::uint8_t> bytes);

  [[nodiscard]] int size() const noexcept { return static_cast<int>(Fbits.size()); }

  // Exactly `dataCodewords` bytes: the stream, a terminator of up to 4 zero bits where room
  // remains, zero bits to the byte boundary, then the pad bytes 0xEC, 0x11, … (ISO/IEC 18004
  // §7.4.10). REQUIRES: the stream fits.
  [[nodiscard]] std::vector<std::uint8_t> toCodewords(int dataCodewords) const;

  // The raw bits packed into bytes, the last one padded with zeros; no terminator.
  [[nodiscard]] std::vector<std::uint8_t> toBytes() const;

 private:
  std::vector<bool> Fbits;
};

// The data codewords a version and level hold.
[[nodiscard]] int qrDataCodewords(int version,
                                  const QrCode::Internal::TErrorCorrectionLevel& level);

// The module grid (true = dark) of a version 1–40 symbol at `level` with data mask 0–7 holding
// `dataCodewords` (exactly qrDataCodewords of them): error correction is added, blocks are
// interleaved and the function patterns, format and version information are drawn. The
// codewords at `corruptPositions` of the interleaved stream are inverted before placement.
[[nodiscard]] Common::TBitMatrix buildQrModules(
    int version, const QrCode::Internal::TErrorCorrectionLevel& level, int mask,
    std::span<const std::uint8_t> dataCodewords, std::span<const int> corruptPositions = {});

// The same for text in byte mode (the bytes as given, no ECI).
[[nodiscard]] Common::TBitMatrix buildQrModulesForBytes(
    int version, const QrCode::Internal::TErrorCorrectionLevel& level, int mask,
    std::string_view bytes);

// The grid transposed: the symbol as seen in a mirror.
[[nodiscard]] Common::TBitMatrix transposed(const Common::TBitMatrix& modules);

// Draws the grid into `picture` (dark modules only, so light pixels already there stay),
// `scale` pixels per module, turned clockwise by `degrees` about its centre, which is put at
// (centreX, centreY); pixels are sampled at their centres. Returns the grid's corners (0, 0),
// (side, 0), (side, side), (0, side) in picture pixels.
inline Quadrilateral drawModules(Common::TBitMatrix& picture, const Common::TBitMatrix& modules,
                                 float scale, float degrees, float centreX, float centreY) {
  return drawTurned(picture, modules, scale, degrees, centreX, centreY, -1);
}

// Greyscale bytes of a picture, dark pixels 0 and light ones 255 (the other way round when
// `inverted`), row after row.
[[nodiscard]] std::vector<std::uint8_t> toGray(const Common::TBitMatrix& picture,
                                               bool inverted = false);

}  // namespace tavoli::test
