// The bodies of the libFuzzer targets, one function per target, shared by the fuzzer mains in
// this folder, the seed maker and the regression replay in tests/hostile (which builds without
// libFuzzer). Each function takes one input, runs it through the engine and returns; it lets
// through only the exceptions the code under test documents for bad data, so any other
// exception, a crash or a broken invariant (checked with fuzzCheck) is a finding.
//
// Input layouts (the seed maker writes the same ones):
//   image, jpeg, png, gif, tiff, webp, pam, pdf  the file bytes.
//   scan          width (2 bytes, big-endian, 1 + value mod kScanMaxSide), option byte, then
//                 luminance bytes row by row; the height is what the bytes fill (at most
//                 kScanMaxSide, missing pixels white).
//   read          as scan; the option byte's bits 5–6 choose the pixel layout handed to
//                 readBarcodes (packed grey, grey with padded rows, RGB, BGRA), bit 7 a
//                 limit of one symbol.
//   qr_bitstream  version byte (1 + value mod 40), option byte (level, character-set hint),
//                 then the data codewords.
//   qr_decoder    version byte (1 + value mod 40), then the modules row by row, 8 per byte,
//                 most significant bit first; missing modules light.
//   dm_bitstream  the data codewords.
//   dm_decoder    rows byte, columns byte (each at least 1), then the modules as above.
//   reedsolomon   field byte (value mod 8), twoS byte, then the block: one byte per value in
//                 fields of at most 256 elements, two (big-endian) in the larger ones.
//   oned_row      reader byte, option byte, row-number byte, then run widths (1 + value mod 64
//                 modules each), alternating light and dark, starting light.
//   pdf417_bitstream  codewords, two bytes each (big-endian, mod 929), the length descriptor
//                 first.
//   pdf417_rows   row-height byte, then rows of run widths (one byte each, 1 + value mod 32
//                 pixels, starting light), a 0 byte ending each row; the rows go through the
//                 PDF417 row reader, symbol grid and decoder.
//   databar_row   kind byte (value mod 3: DataBar Limited row, DataBar Expanded row, Expanded
//                 element string), then run widths as oned_row (1 + value mod 64 pixels,
//                 starting light) or, for the element string, twelve-bit values (two bytes
//                 each, big-endian, mod 4096).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BarcodeFormat.h"
#include "engine/Common/BitArray.h"
#include "engine/Common/BitMatrix.h"
#include "engine/Common/ReedSolomon/GenericGF.h"
#include "engine/Common/ReedSolomon/ReedSolomonDecoder.h"
#include "engine/Datamatrix/Internal/DecodedBitStreamParser.h"
#include "engine/Datamatrix/Internal/Decoder.h"
#include "engine/DecodeHintType.h"
#include "engine/DecodeHints.h"
#include "engine/Exceptions.h"
#include "engine/OneD/CodabarReader.h"
#include "engine/OneD/Code128Reader.h"
#include "engine/OneD/Code39Reader.h"
#include "engine/OneD/Code93Reader.h"
#include "engine/OneD/DataBar/DataBarReader.h"
#include "engine/OneD/DataBar/ExpandedElementString.h"
#include "engine/OneD/DataBar/ExpandedReader.h"
#include "engine/OneD/DataBar/LimitedReader.h"
#include "engine/OneD/EAN13Reader.h"
#include "engine/OneD/EAN8Reader.h"
#include "engine/OneD/ITFReader.h"
#include "engine/OneD/OneDReader.h"
#include "engine/OneD/UPCAReader.h"
#include "engine/OneD/UPCEANExtensionSupport.h"
#include "engine/OneD/UPCEReader.h"
#include "engine/Pdf417/Internal/DecodedBitStreamParser.h"
#include "engine/Pdf417/Internal/Decoder.h"
#include "engine/Pdf417/Internal/RowReader.h"
#include "engine/Pdf417/Internal/SymbolGrid.h"
#include "engine/Platform/Bitmap.h"
#include "engine/QrCode/Internal/DecodedBitStreamParser.h"
#include "engine/QrCode/Internal/Decoder.h"
#include "engine/QrCode/Internal/ErrorCorrectionLevel.h"
#include "engine/QrCode/Internal/Version.h"
#include "engine/ScanManager.h"
#include "imageio/GifDecoder.h"
#include "imageio/ImageLoader.h"
#include "imageio/JpegDecoder.h"
#include "imageio/PamDecoder.h"
#include "imageio/PdfDecoder.h"
#include "imageio/PngDecoder.h"
#include "imageio/TiffDecoder.h"
#include "imageio/WebpDecoder.h"
#include "tavoli/ReadBarcodes.h"

namespace tavoli::fuzz {

// Pictures above this are refused by the loaders before they allocate: big enough for every
// fixture, small enough that a fuzzer with AddressSanitizer stays far from its memory limit.
inline constexpr std::int64_t kFuzzMaxPixels = std::int64_t{1} << 22;

// Sides of the raw-luminance scan input. 512 × 512 keeps one TRY_HARDER scan of all formats
// well under a second in a sanitizer build.
inline constexpr int kScanMaxSide = 512;

// A linear row longer than this is cut: far wider than any real symbol at one pixel per module.
inline constexpr int kRowMaxBits = 16384;

// Reports a broken invariant and aborts, which libFuzzer and GoogleTest both see as a crash.
inline void fuzzCheck(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
  }
}

// Reads an input front to back; past the end every read gives 0.
class TInputReader final {
 public:
  explicit TInputReader(std::span<const std::uint8_t> data) noexcept : FData(data) {}

  [[nodiscard]] std::uint8_t byte() noexcept {
    return FPos < FData.size() ? FData[FPos++] : std::uint8_t{0};
  }

  [[nodiscard]] int u16() noexcept {
    const int high = byte();
    return (high << 8) | byte();
  }

  [[nodiscard]] std::span<const std::uint8_t> rest() const noexcept {
    return FData.subspan(std::min(FPos, FData.size()));
  }

 private:
  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
};

// A width × height module grid filled from `bits`, 8 modules per byte, most significant first.
[[nodiscard]] inline Common::TBitMatrix gridFromBits(int width, int height,
                                                     std::span<const std::uint8_t> bits) {
  Common::TBitMatrix grid(width, height);
  const std::size_t count =
      std::min(bits.size() * 8, static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < count; ++i) {
    if (((static_cast<unsigned>(bits[i / 8]) >> (7 - i % 8)) & 1u) != 0) {
      grid.setBit(static_cast<int>(i % static_cast<std::size_t>(width)),
                  static_cast<int>(i / static_cast<std::size_t>(width)), true);
    }
  }
  return grid;
}

// --- picture loaders -------------------------------------------------------------------------

template <typename Decode>
void runLoader(std::span<const std::uint8_t> data, Decode decode) {
  imageio::LoadOptions options;
  options.maxPixels = kFuzzMaxPixels;
  try {
    const Platform::TBitmap bitmap = decode(data, options);
    fuzzCheck(bitmap.Width() >= 1 && bitmap.Height() >= 1, "a loaded picture has pixels");
    fuzzCheck(std::int64_t{bitmap.Width()} * bitmap.Height() <= kFuzzMaxPixels,
              "a loaded picture respects maxPixels");
    fuzzCheck(bitmap.pixels().size() ==
                  bitmap.rowStride() * std::size_t{1} * static_cast<std::size_t>(bitmap.Height()),
              "a loaded picture holds all its pixels");
  } catch (const imageio::EImageLoadError&) {
    // The documented answer for data that is not a picture.
  }
}

inline void fuzzImage(std::span<const std::uint8_t> data) {
  static_cast<void>(imageio::sniffFormat(data));
  runLoader(data, [](std::span<const std::uint8_t> bytes, const imageio::LoadOptions& options) {
    return imageio::decodeImage(bytes, options);
  });
}

inline void fuzzJpeg(std::span<const std::uint8_t> data) {
  runLoader(data, imageio::decodeJpeg);
}

inline void fuzzPng(std::span<const std::uint8_t> data) {
  runLoader(data, imageio::decodePng);
}

inline void fuzzGif(std::span<const std::uint8_t> data) {
  runLoader(data, imageio::decodeGif);
}

inline void fuzzWebp(std::span<const std::uint8_t> data) {
  runLoader(data, imageio::decodeWebp);
}

inline void fuzzPam(std::span<const std::uint8_t> data) {
  runLoader(data, imageio::decodePam);
}

// Every page of a document, each checked as a single picture is. Few pages and a low PDF
// resolution keep one input well under the fuzzer's time limit.
template <typename DecodePages>
void runPagedLoader(std::span<const std::uint8_t> data, DecodePages decodePages) {
  imageio::LoadOptions options;
  options.maxPixels = kFuzzMaxPixels;
  options.maxPages = 8;
  options.dpi = 36;
  int lastPage = 0;
  try {
    decodePages(data, options, false, [&lastPage](int page, Platform::TBitmap&& bitmap) {
      fuzzCheck(page > lastPage && page <= 8, "pages come in order, within the limit");
      lastPage = page;
      fuzzCheck(bitmap.Width() >= 1 && bitmap.Height() >= 1, "a loaded page has pixels");
      fuzzCheck(std::int64_t{bitmap.Width()} * bitmap.Height() <= kFuzzMaxPixels,
                "a loaded page respects maxPixels");
    });
  } catch (const imageio::EImageLoadError&) {
    // The documented answer for data that is not a document.
  }
}

inline void fuzzTiff(std::span<const std::uint8_t> data) {
  runPagedLoader(data, imageio::decodeTiff);
}

inline void fuzzPdf(std::span<const std::uint8_t> data) {
  runPagedLoader(data, imageio::decodePdf);
}

// --- the whole scan --------------------------------------------------------------------------

// A scan input: a picture's width and height, its option byte and its luminance bytes row by row
// (the last row may be short); nullopt when no pixel is given.
struct TScanInput {
  int width;
  int height;
  std::uint8_t options;
  std::span<const std::uint8_t> luminance;
};

[[nodiscard]] inline std::optional<TScanInput> scanInput(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const int width = 1 + in.u16() % kScanMaxSide;
  const std::uint8_t options = in.byte();
  const std::span<const std::uint8_t> luminance = in.rest();
  if (luminance.empty()) {
    return std::nullopt;
  }
  const std::size_t rows =
      (luminance.size() + static_cast<std::size_t>(width) - 1) / static_cast<std::size_t>(width);
  return TScanInput{width, static_cast<int>(std::min<std::size_t>(rows, kScanMaxSide)), options,
                    luminance};
}

// Option byte of the scan input: bits 0-1 formats (all, QR only, Data Matrix only, linear only),
// bit 2 TRY_HARDER, bit 3 PURE_BARCODE, bit 4 ENABLE_INVERSION.
inline void fuzzScan(std::span<const std::uint8_t> data) {
  const std::optional<TScanInput> input = scanInput(data);
  if (!input) {
    return;
  }
  const auto [width, height, options, luminance] = *input;

  Platform::TBitmap bitmap(width, height);
  const std::span<std::uint8_t> pixels = bitmap.pixels();
  for (std::size_t i = 0; i * 3 < pixels.size(); ++i) {
    const std::uint8_t value = i < luminance.size() ? luminance[i] : std::uint8_t{255};
    std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(i * 3), 3, value);
  }

  auto hints = std::make_unique<TDecodeHints>();
  switch (options & 3) {
    case 1:
      hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::vector{TBarcodeFormat::QR_CODE});
      break;
    case 2:
      hints->put(TDecodeHintType::POSSIBLE_FORMATS, std::vector{TBarcodeFormat::DATA_MATRIX});
      break;
    case 3:
      hints->put(TDecodeHintType::POSSIBLE_FORMATS,
                 std::vector{TBarcodeFormat::CODE_128, TBarcodeFormat::CODE_39,
                             TBarcodeFormat::CODE_93, TBarcodeFormat::ITF, TBarcodeFormat::EAN_13,
                             TBarcodeFormat::EAN_8, TBarcodeFormat::UPC_A, TBarcodeFormat::UPC_E,
                             TBarcodeFormat::CODABAR, TBarcodeFormat::DATABAR,
                             TBarcodeFormat::DATABAR_LIMITED, TBarcodeFormat::DATABAR_EXPANDED});
      break;
    default:
      break;
  }
  if ((options & 4) != 0) {
    hints->put(TDecodeHintType::TRY_HARDER);
  }
  if ((options & 8) != 0) {
    hints->put(TDecodeHintType::PURE_BARCODE);
  }
  if ((options & 16) != 0) {
    hints->put(TDecodeHintType::ENABLE_INVERSION);
  }

  TScanManager manager(TBarcodeFormat::NONE, std::move(hints));
  const std::unique_ptr<TReadResult> result = manager.Scan(bitmap);
  static_cast<void>(result);
}

// The options of a scan input's option byte, as readBarcodes takes them.
[[nodiscard]] inline ReaderOptions readerOptionsFromByte(std::uint8_t options) {
  ReaderOptions reader;
  switch (options & 3) {
    case 1:
      reader.formats = {BarcodeFormat::QR_CODE};
      break;
    case 2:
      reader.formats = {BarcodeFormat::DATA_MATRIX};
      break;
    case 3:
      reader.formats = {
          BarcodeFormat::CODE_128, BarcodeFormat::CODE_39,         BarcodeFormat::CODE_93,
          BarcodeFormat::ITF,      BarcodeFormat::EAN_13,          BarcodeFormat::EAN_8,
          BarcodeFormat::UPC_A,    BarcodeFormat::UPC_E,           BarcodeFormat::CODABAR,
          BarcodeFormat::DATABAR,  BarcodeFormat::DATABAR_LIMITED, BarcodeFormat::DATABAR_EXPANDED};
      break;
    default:
      break;
  }
  reader.tryHarder = (options & 4) != 0;
  reader.pure = (options & 8) != 0;
  reader.tryInverted = (options & 16) != 0;
  reader.maxSymbols = (options & 128) != 0 ? 1 : 0;
  reader.maxPixels = kFuzzMaxPixels;
  return reader;
}

// The public entry point on the same pictures as fuzzScan, in the layouts callers hand it.
// Nothing may escape it for a picture, and what it reports must be well formed.
inline void fuzzRead(std::span<const std::uint8_t> data) {
  const std::optional<TScanInput> input = scanInput(data);
  if (!input) {
    return;
  }
  const auto [width, height, options, luminance] = *input;

  const int layout = (options >> 5) & 3;
  const PixelFormat format = layout == 2   ? PixelFormat::RGB
                             : layout == 3 ? PixelFormat::BGRA
                                           : PixelFormat::Gray8;
  const int channels = bytesPerPixel(format);
  const std::ptrdiff_t stride = std::ptrdiff_t{width} * channels + (layout == 1 ? 3 : 0);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) *
                                   static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                            static_cast<std::size_t>(x);
      const std::uint8_t value = i < luminance.size() ? luminance[i] : std::uint8_t{255};
      std::fill_n(pixels.begin() + y * stride + x * channels, channels, value);
    }
  }
  const ReaderOptions reader = readerOptionsFromByte(options);
  const std::vector<Barcode> barcodes =
      readBarcodes(ImageView(pixels.data(), width, height, format, stride), reader);
  fuzzCheck(reader.maxSymbols == 0 || barcodes.size() <= 1, "more symbols than the limit");
  for (const Barcode& barcode : barcodes) {
    fuzzCheck(barcode.format != BarcodeFormat::NONE, "a symbol without a format");
    fuzzCheck(barcode.orientation >= 0 && barcode.orientation < 360, "orientation out of range");
    for (const Point& corner : barcode.position) {
      fuzzCheck(std::isfinite(corner.x) && std::isfinite(corner.y), "an outline off the plane");
    }
  }
}

// --- QR --------------------------------------------------------------------------------------

[[nodiscard]] inline const QrCode::Internal::TErrorCorrectionLevel* levelFromByte(
    std::uint8_t value) {
  using QrCode::Internal::TErrorCorrectionLevel;
  switch (value % 5) {
    case 0:
      return &TErrorCorrectionLevel::L();
    case 1:
      return &TErrorCorrectionLevel::M();
    case 2:
      return &TErrorCorrectionLevel::Q();
    case 3:
      return &TErrorCorrectionLevel::H();
    default:
      return nullptr;
  }
}

// Option byte: value mod 5 the level (4: none), bits 4-5 the CHARACTER_SET hint (none,
// ISO-8859-1, Shift_JIS, UTF-8) that steers the guess for byte segments.
inline void fuzzQrBitstream(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const auto& version = QrCode::Internal::TVersion::getVersionForNumber(1 + in.byte() % 40);
  const std::uint8_t options = in.byte();
  TDecodeHints hints;
  constexpr std::array<std::string_view, 4> kCharsets{"", "ISO-8859-1", "SHIFT_JIS", "UTF-8"};
  const std::string_view charset = kCharsets[(options >> 4) & 3];
  if (!charset.empty()) {
    hints.put(TDecodeHintType::CHARACTER_SET, std::string(charset));
  }
  const auto result = QrCode::Internal::TDecodedBitStreamParser::decode(
      in.rest(), version, levelFromByte(options), &hints);
  static_cast<void>(result);
}

inline void fuzzQrDecoder(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const int dimension = 17 + 4 * (1 + in.byte() % 40);
  Common::TBitMatrix grid = gridFromBits(dimension, dimension, in.rest());
  QrCode::Internal::TQRDecoder decoder;
  const auto result = decoder.decode(grid, nullptr);
  static_cast<void>(result);
}

// --- Data Matrix -----------------------------------------------------------------------------

inline void fuzzDmBitstream(std::span<const std::uint8_t> data) {
  const auto result = Datamatrix::Internal::TDecodedBitStreamParser::decode(data);
  static_cast<void>(result);
}

inline void fuzzPdf417Bitstream(std::span<const std::uint8_t> data) {
  std::vector<int> codewords;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    codewords.push_back((data[i] << 8 | data[i + 1]) % 929);
  }
  const auto result = Pdf417::Internal::decodeCodewords(codewords, "0", nullptr);
  static_cast<void>(result);
}

inline void fuzzPdf417Rows(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const int rowHeight = 1 + in.byte() % 8;
  const std::span<const std::uint8_t> rest = in.rest();
  std::vector<Pdf417::Internal::TRowRead> reads;
  std::vector<int> runs{0};
  int y = 0;
  int width = 0;
  for (const std::uint8_t b : rest) {
    if (b != 0) {
      runs.push_back(1 + b % 32);
      continue;
    }
    int total = 0;
    for (const int r : runs) {
      total += r;
    }
    width = std::max(width, total);
    for (int k = 0; k < rowHeight; ++k) {
      Pdf417::Internal::readRow(runs, y++, false, reads);
    }
    runs.assign(1, 0);
  }
  for (const auto& grid : Pdf417::Internal::assembleSymbols(reads, width)) {
    const auto result = Pdf417::Internal::decodeGrid(grid, nullptr);
    static_cast<void>(result);
  }
}

inline void fuzzDmDecoder(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const int rows = std::max(1, int{in.byte()});
  const int columns = std::max(1, int{in.byte()});
  const Common::TBitMatrix grid = gridFromBits(columns, rows, in.rest());
  Datamatrix::Internal::TDataMatrixDecoder decoder;
  const auto result = decoder.decode(grid);
  static_cast<void>(result);
}

// --- Reed–Solomon ----------------------------------------------------------------------------

[[nodiscard]] inline const Common::ReedSolomon::TGenericGF& fieldFromByte(std::uint8_t value) {
  using Common::ReedSolomon::TGenericGF;
  switch (value % 8) {
    case 0:
      return TGenericGF::Gf256Base0();
    case 1:
      return TGenericGF::Gf256Base1();
    case 2:
      return TGenericGF::Gf16();
    case 3:
      return TGenericGF::Gf64();
    case 4:
      return TGenericGF::Gf1024();
    case 5:
      return TGenericGF::Gf4096();
    case 6:
      return TGenericGF::Gf64Second();
    default:
      return TGenericGF::Gf256Base1Second();
  }
}

// Besides memory safety, checks the decoder's contract: a failed block is left as it was, and a
// corrected block is a codeword (decoding it again succeeds and changes nothing).
inline void fuzzReedSolomon(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const auto& field = fieldFromByte(in.byte());
  const int twoS = in.byte();
  const bool wide = field.size() > 256;
  TInputReader values(in.rest());
  const std::size_t count = wide ? in.rest().size() / 2 : in.rest().size();
  std::vector<int> block;
  block.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    block.push_back(wide ? values.u16() : values.byte());
  }
  const std::vector<int> received = block;
  const Common::ReedSolomon::TReedSolomonDecoder decoder(field);
  if (!decoder.decode(block, twoS)) {
    fuzzCheck(block == received, "a failed decode leaves the block unchanged");
    return;
  }
  const std::vector<int> corrected = block;
  fuzzCheck(decoder.decode(block, twoS), "a corrected block decodes again");
  fuzzCheck(block == corrected, "a corrected block is a codeword");
}

// --- linear readers --------------------------------------------------------------------------

// A row of alternating light and dark runs, light first, one byte a run (1 to 64 pixels), cut
// at kRowMaxBits; nullopt for none.
inline std::optional<Common::TBitArray> rowOfRuns(std::span<const std::uint8_t> bytes) {
  std::vector<int> runs;
  int size = 0;
  for (const std::uint8_t value : bytes) {
    const int width = 1 + value % 64;
    if (size + width > kRowMaxBits) {
      break;
    }
    runs.push_back(width);
    size += width;
  }
  if (size == 0) {
    return std::nullopt;
  }
  Common::TBitArray row(size);
  int x = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i % 2 == 1) {
      row.setRange(x, x + runs[i]);
    }
    x += runs[i];
  }
  return row;
}

// Reader byte: value mod 11 picks Code 128, Code 39, Code 93, ITF, EAN-13, EAN-8, UPC-A, UPC-E,
// the EAN/UPC add-on reader, Codabar or DataBar. Option byte: bit 0 ASSUME_GS1, bit 1 Code 39 or
// Codabar check digit, bit 2 Code 39 full ASCII or Codabar without start/stop, bit 3
// ALLOWED_LENGTHS 6 and 14, bit 4 ALLOWED_EAN_EXTENSIONS 2 and 5.
inline void fuzzOneDRow(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const int readerIndex = in.byte() % 11;
  const std::uint8_t options = in.byte();
  const int rowNumber = in.byte();

  const std::optional<Common::TBitArray> made = rowOfRuns(in.rest());
  if (!made) {
    return;
  }
  Common::TBitArray row = *made;
  const Common::TBitArray original = row;

  TDecodeHints hints;
  if ((options & 1) != 0) {
    hints.put(TDecodeHintType::ASSUME_GS1);
  }
  if ((options & 8) != 0) {
    hints.put(TDecodeHintType::ALLOWED_LENGTHS, std::vector{6, 14});
  }
  if ((options & 16) != 0) {
    hints.put(TDecodeHintType::ALLOWED_EAN_EXTENSIONS, std::vector{2, 5});
  }

  std::unique_ptr<OneD::TOneDReader> reader;
  switch (readerIndex) {
    case 0:
      reader = std::make_unique<OneD::TCode128Reader>();
      break;
    case 1:
      reader = std::make_unique<OneD::TCode39Reader>((options & 2) != 0, (options & 4) != 0);
      break;
    case 2:
      reader = std::make_unique<OneD::TCode93Reader>();
      break;
    case 3:
      reader = std::make_unique<OneD::TITFReader>();
      break;
    case 4:
      reader = std::make_unique<OneD::TEAN13Reader>();
      break;
    case 5:
      reader = std::make_unique<OneD::TEAN8Reader>();
      break;
    case 6:
      reader = std::make_unique<OneD::TUPCAReader>();
      break;
    case 7:
      reader = std::make_unique<OneD::TUPCEReader>();
      break;
    case 9:
      reader = std::make_unique<OneD::TCodabarReader>((options & 4) == 0, (options & 2) != 0);
      break;
    case 10:
      reader = std::make_unique<OneD::DataBar::TDataBarReader>();
      break;
    default: {
      OneD::TUPCEANExtensionSupport extension;
      const auto result = extension.decodeRow(rowNumber, row, 0);
      static_cast<void>(result);
      return;
    }
  }
  const auto result = reader->decodeRow(rowNumber, row, &hints);
  static_cast<void>(result);
  fuzzCheck(row.Size() == original.Size() &&
                std::equal(row.Bits().begin(), row.Bits().end(), original.Bits().begin()),
            "decodeRow gives the row back as it was");
}

// DataBar Limited and Expanded rows, and the Expanded element string from arbitrary values.
inline void fuzzDataBarRow(std::span<const std::uint8_t> data) {
  TInputReader in(data);
  const int kind = in.byte() % 3;
  const std::span<const std::uint8_t> rest = in.rest();
  if (kind == 2) {
    std::vector<int> values;
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
      values.push_back((rest[i] << 8 | rest[i + 1]) % 4096);
    }
    const auto text = OneD::DataBar::expandedElementString(values);
    fuzzCheck(!text || (!text->empty() && text->front() != '\x1d' && text->back() != '\x1d'),
              "an element string neither starts nor ends with GS");
    return;
  }
  std::optional<Common::TBitArray> row = rowOfRuns(rest);
  if (!row) {
    return;
  }
  std::unique_ptr<OneD::TOneDReader> reader;
  if (kind == 0) {
    reader = std::make_unique<OneD::DataBar::TDataBarLimitedReader>();
  } else {
    reader = std::make_unique<OneD::DataBar::TDataBarExpandedReader>();
  }
  const auto result = reader->decodeRow(7, *row, nullptr);
  fuzzCheck(!result || !result->text().empty(), "a read has text");
}

// A target by the name its fuzzer binary and its corpus and regression folders use.
struct TTarget {
  std::string_view name;
  void (*run)(std::span<const std::uint8_t>);
};

inline constexpr std::array<TTarget, 19> kTargets{{
    {"image", fuzzImage},
    {"jpeg", fuzzJpeg},
    {"png", fuzzPng},
    {"gif", fuzzGif},
    {"tiff", fuzzTiff},
    {"webp", fuzzWebp},
    {"pam", fuzzPam},
    {"pdf", fuzzPdf},
    {"scan", fuzzScan},
    {"read", fuzzRead},
    {"qr_bitstream", fuzzQrBitstream},
    {"qr_decoder", fuzzQrDecoder},
    {"dm_bitstream", fuzzDmBitstream},
    {"dm_decoder", fuzzDmDecoder},
    {"reedsolomon", fuzzReedSolomon},
    {"oned_row", fuzzOneDRow},
    {"pdf417_bitstream", fuzzPdf417Bitstream},
    {"pdf417_rows", fuzzPdf417Rows},
    {"databar_row", fuzzDataBarRow},
}};

}  // namespace tavoli::fuzz
