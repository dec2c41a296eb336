/*
 * Exposes the engine's Barcode to Python as a class with read-only properties, a repr and
 * pickling. Small converters turn each C++ field into a Python object when a property is read, so
 * what Python receives is a fresh value and not a window into the Barcode. Pickling runs through
 * stateOf and barcodeFromState, which share one fixed tuple of 16 items whose order both must
 * follow. All of this creates Python objects and so must run with the GIL held.
 */
#include "python/src/BarcodeObject.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/stl.h>
#include <tavoli/Barcode.h>

namespace tavoli::python {
namespace py = pybind11;

namespace {

// Texts are UTF-8 from the engine; a byte that is not (a character-set fallback gone wrong)
// becomes U+FFFD rather than an exception, the raw bytes staying in `bytes`.
py::str textOf(const std::string& utf8) {
  // With the "replace" handler bad bytes do not fail the call, so null means some other error,
  // such as lack of memory, for which Python has already set the exception.
  PyObject* text =
      PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "replace");
  if (text == nullptr) {
    throw py::error_already_set();
  }
  // The decoder returned a new reference; stealing it hands over ownership without raising the
  // count again, which would leak the string.
  return py::reinterpret_steal<py::str>(text);
}

// Copies the bytes, so the Python object does not depend on the Barcode staying alive.
py::bytes bytesOf(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

py::tuple pointOf(const Point& point) {
  return py::make_tuple(static_cast<double>(point.x), static_cast<double>(point.y));
}

// A template because the corners and the reference points are held in different container types;
// it needs only size() and indexing.
template <typename Points>
py::tuple pointsOf(const Points& points) {
  py::tuple tuple(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    tuple[i] = pointOf(points[i]);
  }
  return tuple;
}

// Gives None for a symbol that is not part of a sequence. The "joined" key is present only when
// there are joined parts, so Python code must test for it before reading it.
py::object structuredAppendOf(const Barcode& barcode) {
  if (!barcode.structuredAppend) {
    return py::none();
  }
  const StructuredAppend& append = *barcode.structuredAppend;
  py::dict dict;
  dict["index"] = append.index;
  dict["total"] = append.total;
  dict["parity"] = append.parity;
  if (!append.joinedParts.empty()) {
    dict["joined"] = py::cast(append.joinedParts);
  }
  return dict;
}

// "<Barcode QR_CODE 'hello' at (10,10)>": the format, the text (shortened past 40 characters)
// and the symbol's first corner in whole pixels.
std::string reprOf(const Barcode& barcode) {
  py::str text = textOf(barcode.text);
  // Python's len counts characters rather than UTF-8 bytes, so the cut cannot split a character. A
  // text of 41 characters keeps its first 37 and gains three dots, 40 in all; one of exactly 40 is
  // left whole.
  if (py::len(text) > 40) {
    text = py::str("{}...").format(text[py::slice(0, 37, 1)]);
  }
  const Point corner = barcode.position[0];
  // repr supplies the quotes and escapes control characters, such as the GS separators of GS1
  // texts, which keeps the result on one line. Corners are rounded to the nearest pixel, halves
  // away from zero: 9.5 shows as 10.
  return "<Barcode " + std::string(barcodeFormatName(barcode.format)) + " " +
         std::string(py::repr(text)) + " at (" + std::to_string(std::lround(corner.x)) + "," +
         std::to_string(std::lround(corner.y)) + ")>";
}

// Every field, for pickling (Barcodes travel between processes in a Dask cluster).
py::tuple stateOf(const Barcode& barcode) {
  py::list segments;
  for (const auto& segment : barcode.byteSegments) {
    segments.append(bytesOf(segment));
  }
  // Corners are flattened to x, y, x, y and so on: four corners make eight floats, which
  // barcodeFromState checks.
  std::vector<float> position;
  for (const Point& corner : barcode.position) {
    position.push_back(corner.x);
    position.push_back(corner.y);
  }
  std::vector<float> points;
  for (const Point& point : barcode.points) {
    points.push_back(point.x);
    points.push_back(point.y);
  }
  py::object append = py::none();
  if (barcode.structuredAppend) {
    const StructuredAppend& sa = *barcode.structuredAppend;
    // A plain tuple of index, total, parity and joined parts, read back by position; None stands
    // for no structured append.
    append = py::make_tuple(sa.index, sa.total, sa.parity, sa.joinedParts);
  }
  // The order here is the pickle format: adding, removing or moving an item means changing the
  // indices and the size check in barcodeFromState as well. The text travels as bytes because it
  // may hold invalid UTF-8, which a conversion to str would reject.
  return py::make_tuple(static_cast<std::uint32_t>(barcode.format), py::bytes(barcode.text),
                        bytesOf(barcode.bytes), position, points, barcode.orientation,
                        barcode.ecLevel, barcode.addOn, barcode.symbologyIdentifier, barcode.gs1,
                        append, segments, barcode.issueNumber, barcode.suggestedPrice,
                        barcode.possibleCountry, barcode.characterSetFallback);
}

// Rebuilds a Barcode from the tuple made by stateOf. An item of the wrong type makes its cast
// throw, so unpickling fails with a Python exception and no half-filled object is returned.
Barcode barcodeFromState(const py::tuple& state) {
  // Checked first, so that the fixed indices 0 to 15 below stay within the tuple.
  if (state.size() != 16) {
    throw py::value_error("not a pickled tavoli.Barcode");
  }
  Barcode barcode;
  barcode.format = static_cast<BarcodeFormat>(state[0].cast<std::uint32_t>());
  barcode.text = state[1].cast<std::string>();
  // Casting Python bytes to std::string copies them unchanged, zero bytes included.
  const auto raw = state[2].cast<std::string>();
  barcode.bytes.assign(raw.begin(), raw.end());
  const auto position = state[3].cast<std::vector<float>>();
  if (position.size() != 8) {
    throw py::value_error("not a pickled tavoli.Barcode");
  }
  for (std::size_t i = 0; i < 4; ++i) {
    // Corner 2, for example, comes from items 4 and 5.
    barcode.position[i] = {position[2 * i], position[2 * i + 1]};
  }
  const auto points = state[4].cast<std::vector<float>>();
  // Testing i + 1 keeps an empty list from being read and drops an unpaired last number: five
  // floats give two points.
  for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
    barcode.points.push_back({points[i], points[i + 1]});
  }
  barcode.orientation = state[5].cast<int>();
  barcode.ecLevel = state[6].cast<std::string>();
  barcode.addOn = state[7].cast<std::string>();
  barcode.symbologyIdentifier = state[8].cast<std::string>();
  barcode.gs1 = state[9].cast<bool>();
  // Left unset for None, so the difference between no sequence and a sequence survives the round
  // trip.
  if (!state[10].is_none()) {
    const auto sa = state[10].cast<py::tuple>();
    barcode.structuredAppend = StructuredAppend{sa[0].cast<int>(), sa[1].cast<int>(),
                                                sa[2].cast<int>(), sa[3].cast<std::vector<int>>()};
  }
  for (const py::handle segment : state[11].cast<py::list>()) {
    const auto bytes = segment.cast<std::string>();
    barcode.byteSegments.emplace_back(bytes.begin(), bytes.end());
  }
  barcode.issueNumber = state[12].cast<std::string>();
  barcode.suggestedPrice = state[13].cast<std::string>();
  barcode.possibleCountry = state[14].cast<std::string>();
  barcode.characterSetFallback = state[15].cast<bool>();
  return barcode;
}

}  // namespace

// No constructor is bound, so Python code gets a Barcode from a read or from unpickling, not by
// calling the class. The getters of text fields go through textOf, so that a stray byte does not
// make reading a property raise.
void bindBarcode(py::module_& module) {
  py::class_<Barcode>(module, "Barcode",
                      "One symbol read from a picture. Read-only; made by read_barcodes().")
      .def_property_readonly(
          "format", [](const Barcode& b) { return b.format; }, "The symbology (BarcodeFormat).")
      .def_property_readonly(
          "text", [](const Barcode& b) { return textOf(b.text); },
          "The decoded text; for GS1 symbols the element strings with GS (\\x1d) after each "
          "variable-length field.")
      .def_property_readonly(
          "bytes", [](const Barcode& b) { return bytesOf(b.bytes); },
          "The symbol's data codewords or bytes as the format defines them.")
      .def_property_readonly(
          "position", [](const Barcode& b) { return pointsOf(b.position); },
          "Four (x, y) corners in picture pixels, clockwise from the symbol's own top-left.")
      .def_property_readonly(
          "points", [](const Barcode& b) { return pointsOf(b.points); },
          "The reader's reference points (finder patterns, guard ends) as (x, y) pairs.")
      .def_property_readonly(
          "orientation", [](const Barcode& b) { return b.orientation; },
          "Angle of the symbol's top edge, clockwise from the picture's x axis, 0-359 degrees.")
      .def_property_readonly(
          "ec_level", [](const Barcode& b) { return textOf(b.ecLevel); },
          "Error-correction level (QR: L, M, Q, H); empty where the format has none.")
      .def_property_readonly(
          "add_on", [](const Barcode& b) { return textOf(b.addOn); },
          "EAN/UPC 2- or 5-digit add-on; empty when there is none.")
      .def_property_readonly(
          "symbology_identifier", [](const Barcode& b) { return textOf(b.symbologyIdentifier); },
          "The symbology identifier, e.g. ']Q1', ']C1', ']E0'.")
      .def_property_readonly(
          "gs1", [](const Barcode& b) { return b.gs1; }, "True iff the symbol declares GS1 data.")
      .def_property_readonly("structured_append", &structuredAppendOf,
                             "For a part of a QR Code structured-append sequence a dict with "
                             "'index' (from 1), 'total' and 'parity'; for the message joined "
                             "from every part also 'joined' (the parts' indices) and index 0; "
                             "None otherwise.")
      .def_property_readonly(
          "byte_segments",
          [](const Barcode& b) {
            // The list is built anew on each access, so changing it in Python leaves the Barcode
            // as it was.
            py::list segments;
            for (const auto& segment : b.byteSegments) {
              segments.append(bytesOf(segment));
            }
            return segments;
          },
          "QR Code / Data Matrix byte-mode segments, as bytes.")
      .def_property_readonly(
          "issue_number", [](const Barcode& b) { return textOf(b.issueNumber); },
          "UPC/EAN 2-digit add-on as an issue number; empty when there is none.")
      .def_property_readonly(
          "suggested_price", [](const Barcode& b) { return textOf(b.suggestedPrice); },
          "UPC/EAN 5-digit add-on as a price; empty when there is none.")
      .def_property_readonly(
          "possible_country", [](const Barcode& b) { return textOf(b.possibleCountry); },
          "EAN-13/UPC-A GS1 prefix country; empty when unknown.")
      .def_property_readonly(
          "character_set_fallback", [](const Barcode& b) { return b.characterSetFallback; },
          "True iff the bytes did not fit the character set asked for and were read in the "
          "set they look like.")
      .def("__repr__", &reprOf)
      .def(py::pickle(&stateOf, &barcodeFromState));
}

}  // namespace tavoli::python
