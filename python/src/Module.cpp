// tavoli._tavoli: the engine's readBarcodes for Python. The pure-Python package tavoli wraps it
// (argument checks, PIL images, paths); everything here releases the GIL around the engine, so
// reads on several Python threads run at once.

#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <tavoli/Barcode.h>
#include <tavoli/BarcodeFormat.h>
#include <tavoli/ReadBarcodes.h>
#include <tavoli/ReaderOptions.h>

#include "cli/FileScan.h"
#include "cli/FormatNames.h"
#include "cli/Report.h"
#include "cli/ScanOptions.h"
#include "imageio/BitmapView.h"
#include "imageio/ImageLoader.h"
#include "python/src/ArrayImage.h"
#include "python/src/BarcodeObject.h"

namespace py = pybind11;

namespace tavoli::python {
namespace {

// The formats tavoli-scan's -f names, in the order its usage lists them.
constexpr BarcodeFormat kFormats[] = {
    BarcodeFormat::QR_CODE, BarcodeFormat::DATA_MATRIX,     BarcodeFormat::CODE_128,
    BarcodeFormat::CODE_39, BarcodeFormat::CODE_93,         BarcodeFormat::ITF,
    BarcodeFormat::EAN_13,  BarcodeFormat::EAN_8,           BarcodeFormat::UPC_A,
    BarcodeFormat::UPC_E,   BarcodeFormat::CODABAR,         BarcodeFormat::DATABAR,
    BarcodeFormat::PDF_417, BarcodeFormat::DATABAR_LIMITED, BarcodeFormat::DATABAR_EXPANDED,
};

// The comparison is exact, so "rgb" is refused. The py::value_error needs the GIL's holder to turn
// it into a ValueError, and the caller runs this before releasing it.
ChannelOrder channelOrderOf(const std::string& name) {
  if (name == "RGB") {
    return ChannelOrder::RGB;
  }
  if (name == "BGR") {
    return ChannelOrder::BGR;
  }
  throw py::value_error("channel_order must be 'RGB' or 'BGR', not '" + name + "'");
}

// Takes any object instead of py::array, so that a wrong type reaches ArrayImage and gets its
// message rather than pybind11's general one about incompatible arguments. The options come by
// value: the read works on its own copy, which a Python thread cannot change halfway.
std::vector<Barcode> readArray(py::object array, const std::string& channelOrder,
                               ReaderOptions options) {
  // Declared before the GIL release, and so destroyed after the GIL is taken back. That order
  // matters because the destructor drops a reference to the array.
  ArrayImage image(std::move(array), channelOrderOf(channelOrder), options.maxPixels);
  py::gil_scoped_release release;
  // Any packing copy is made here, already without the GIL.
  const std::optional<ImageView> view = image.view();
  if (!view) {
    // Still read an empty picture, so that a bad option is reported whatever the picture.
    return readBarcodes(ImageView(nullptr, 0, 0, PixelFormat::Gray8), options);
  }
  return readBarcodes(*view, options);
}

// A contiguous read-only export of any object with the buffer protocol, released on scope exit.
class ByteBuffer {
 public:
  // Raises Python's own error when the object has no buffer interface or its bytes are not
  // contiguous. The destructor does not run after a throw here, so an export that was never
  // obtained is not released.
  explicit ByteBuffer(const py::object& object) {
    if (PyObject_GetBuffer(object.ptr(), &FBuffer, PyBUF_SIMPLE) != 0) {
      throw py::error_already_set();
    }
  }

  // A copy would release the same export twice.
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  // Must run with the GIL held, so an instance has to be declared before any gil_scoped_release in
  // its scope.
  ~ByteBuffer() { PyBuffer_Release(&FBuffer); }

  // Valid while this object lives. An open export also stops a bytearray from being resized, so
  // the address stays good while other threads run.
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept {
    return {static_cast<const std::uint8_t*>(FBuffer.buf), static_cast<std::size_t>(FBuffer.len)};
  }

 private:
  Py_buffer FBuffer{};
};

// Decodes and reads in one stretch without the GIL. The buffer is declared ahead of the release,
// which makes its own release happen once the GIL is held again.
std::vector<Barcode> readEncoded(const py::object& data, ReaderOptions options) {
  const ByteBuffer buffer(data);
  py::gil_scoped_release release;
  // The bitmap is a named local because the view made from it in the next statement needs the
  // pixels until the read ends.
  const Platform::TBitmap bitmap = imageio::decodeImage(buffer.bytes(), {options.maxPixels});
  return readBarcodes(imageio::viewOf(bitmap), options);
}

// The path is bytes, not str, so that file names that are not valid UTF-8 can be opened.
std::vector<Barcode> readFile(const py::bytes& path, ReaderOptions options) {
  // Copied out of the Python object while the GIL is still held; nothing after the release touches
  // `path`.
  const auto file = path.cast<std::string>();
  py::gil_scoped_release release;
  const Platform::TBitmap bitmap = imageio::loadImageFile(file, {options.maxPixels});
  return readBarcodes(imageio::viewOf(bitmap), options);
}

// The lines tavoli-scan --json prints for `path`, from the same code, so that a batch run in
// Python matches the command line key for key. Load and read errors become the "error" record.
std::vector<std::string> scanFileJson(const py::bytes& path, const ReaderOptions& reader) {
  const auto file = path.cast<std::string>();
  // `reader` belongs to a Python object that other threads may alter, so it is used only here,
  // before the GIL is released.
  const cli::ScanOptions options = cli::scanOptionsOf(reader);
  std::vector<std::string> lines;
  py::gil_scoped_release release;
  // A file named "-" is that file here, never standard input.
  std::istringstream noInput;
  const cli::FileOutcome outcome = cli::scanFile(file == "-" ? "./-" : file, options, noInput);
  for (const auto& line : cli::toJsonLines(outcome)) {
    // An indent of -1 keeps each record on one line. Invalid UTF-8 is replaced instead of making
    // dump throw, and the result must be valid UTF-8 in any case, since pybind11 decodes it to
    // build a Python str.
    lines.push_back(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  }
  return lines;
}

}  // namespace
}  // namespace tavoli::python

// The order of registration matters: BarcodeFormat comes before the Barcode and ReaderOptions
// classes, whose members use it. Standard exceptions from the engine need no registration, as
// pybind11 already maps std::invalid_argument, thrown for an unknown character set, to ValueError.
PYBIND11_MODULE(_tavoli, module) {
  module.doc() = "Tavoli's barcode reader (the extension behind the tavoli package).";
  module.attr("__version__") = TAVOLI_VERSION;

  py::enum_<tavoli::BarcodeFormat> formats(module, "BarcodeFormat",
                                           "The symbologies Tavoli reads.");
  // A format missing from kFormats gets no named member in the Python enum, so a new symbology has
  // to be added there too.
  for (const tavoli::BarcodeFormat format : tavoli::python::kFormats) {
    formats.value(std::string(tavoli::barcodeFormatName(format)).c_str(), format);
  }

  tavoli::python::bindBarcode(module);

  // Derived from ValueError, so Python code that catches ValueError also catches pictures that
  // cannot be loaded.
  py::register_exception<tavoli::imageio::EImageLoadError>(module, "ImageLoadError",
                                                           PyExc_ValueError);

  // Standard containers among these fields are converted by copying, so Python has to assign a
  // whole new value; appending to a list read from a field would change only the copy.
  py::class_<tavoli::ReaderOptions>(module, "ReaderOptions",
                                    "Options of one read (see read_barcodes).")
      .def(py::init<>())
      .def_readwrite("formats", &tavoli::ReaderOptions::formats)
      .def_readwrite("try_harder", &tavoli::ReaderOptions::tryHarder)
      .def_readwrite("pure", &tavoli::ReaderOptions::pure)
      .def_readwrite("try_inverted", &tavoli::ReaderOptions::tryInverted)
      .def_readwrite("character_set", &tavoli::ReaderOptions::characterSet)
      .def_readwrite("code39_check_digit", &tavoli::ReaderOptions::code39CheckDigit)
      .def_readwrite("code39_extended", &tavoli::ReaderOptions::code39Extended)
      .def_readwrite("codabar_check_digit", &tavoli::ReaderOptions::codabarCheckDigit)
      .def_readwrite("codabar_strip_start_stop", &tavoli::ReaderOptions::codabarStripStartStop)
      .def_readwrite("gs1", &tavoli::ReaderOptions::gs1)
      .def_readwrite("itf_lengths", &tavoli::ReaderOptions::itfLengths)
      .def_readwrite("ean_add_on_lengths", &tavoli::ReaderOptions::eanAddOnLengths)
      .def_readwrite("max_symbols", &tavoli::ReaderOptions::maxSymbols)
      .def_readwrite("max_pixels", &tavoli::ReaderOptions::maxPixels);

  module.def("read_array", &tavoli::python::readArray, py::arg("array"), py::arg("channel_order"),
             py::arg("options"),
             "Reads a uint8 NumPy array of shape (h, w), (h, w, 1), (h, w, 3) or (h, w, 4).");
  module.def("read_encoded", &tavoli::python::readEncoded, py::arg("data"), py::arg("options"),
             "Decodes a JPEG, PNG, GIF, BMP or PNM file held in a bytes-like object and reads it.");
  module.def("read_file", &tavoli::python::readFile, py::arg("path"), py::arg("options"),
             "Loads the picture file at `path` (bytes, as os.fsencode gives) and reads it.");
  module.def("scan_file_json", &tavoli::python::scanFileJson, py::arg("path"), py::arg("options"),
             "The JSON Lines tavoli-scan --json prints for the file at `path` (bytes).");
  // An empty optional returned from the lookup becomes None through pybind11/stl.h.
  module.def(
      "format_from_name",
      [](const std::string& name) { return tavoli::cli::formatFromUserName(name); },
      py::arg("name"),
      "The format a tavoli-scan -f spelling names ('QR', 'ean13', 'I25'…), or None.");
  module.def("format_names", &tavoli::cli::readableFormatNames,
             "The formats' names, comma separated, as tavoli-scan's usage lists them.");
}
