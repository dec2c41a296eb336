/*
 * Checks a NumPy array and presents it to the engine as an ImageView. The constructor does all the
 * work that needs Python: it validates type and shape, then keeps plain sizes, strides and a pixel
 * pointer. view() works from those alone, which is why it can run without the GIL, and it either
 * points into the array or fills a packed copy that later calls reuse.
 */
#include "python/src/ArrayImage.h"

#include <string>
#include <utility>

#include "engine/Platform/Bitmap.h"

namespace tavoli::python {
namespace py = pybind11;

namespace {

PixelFormat formatOf(int channels, ChannelOrder order) {
  switch (channels) {
    case 3:
      return order == ChannelOrder::RGB ? PixelFormat::RGB : PixelFormat::BGR;
    case 4:
      return order == ChannelOrder::RGB ? PixelFormat::RGBA : PixelFormat::BGRA;
    default:
      return PixelFormat::Gray8;
  }
}

// Written as Python prints a tuple, so one axis of length 5 gives "(5,)" and two axes give "(2,
// 3)".
std::string shapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t axis = 0; axis < array.ndim(); ++axis) {
    text += (axis > 0 ? ", " : "") + std::to_string(array.shape(axis));
  }
  return text + (array.ndim() == 1 ? ",)" : ")");
}

}  // namespace

ArrayImage::ArrayImage(py::object array, ChannelOrder order, std::int64_t maxPixels) {
  if (!py::isinstance<py::array>(array)) {
    throw py::type_error("expected a NumPy array, not " +
                         std::string(py::str(py::type::of(array).attr("__name__"))));
  }
  FArray = py::reinterpret_borrow<py::array>(array);
  const py::dtype type = FArray.dtype();
  // Booleans have kind 'b' and signed bytes kind 'i', so both are refused although they too are
  // one byte wide.
  if (type.kind() != 'u' || type.itemsize() != 1 || type.has_fields()) {
    throw py::type_error("the array must hold uint8 pixels, not " +
                         type.attr("name").cast<std::string>());
  }
  const py::ssize_t dimensions = FArray.ndim();
  // Arrays of one or four axes also get 1 here; the test on the number of dimensions is what
  // refuses them.
  const py::ssize_t channels = dimensions == 3 ? FArray.shape(2) : 1;
  if ((dimensions != 2 && dimensions != 3) || (channels != 1 && channels != 3 && channels != 4)) {
    throw py::value_error(
        "the array's shape must be (height, width) or (height, width, 1, 3 or "
        "4 channels), not " +
        shapeText(FArray));
  }
  const py::ssize_t height = FArray.shape(0);
  const py::ssize_t width = FArray.shape(1);
  FChannels = static_cast<int>(channels);
  FFormat = formatOf(FChannels, order);
  // The size is judged before any pixel is touched: a broadcast array can claim any size while
  // holding one byte, and packing it would allocate that size.
  FReadable = height > 0 && width > 0 && Platform::pictureSizeAcceptable(width, height, maxPixels);
  if (!FReadable) {
    return;
  }
  // The narrowing is sound only after the size check above has bounded both sides.
  FHeight = static_cast<int>(height);
  FWidth = static_cast<int>(width);
  FStrides = {FArray.strides(0), FArray.strides(1), dimensions == 3 ? FArray.strides(2) : 1};
  FPixels = static_cast<const std::uint8_t*>(FArray.data());
}

std::optional<ImageView> ArrayImage::view() {
  if (!FReadable) {
    return std::nullopt;
  }
  const std::ptrdiff_t rowBytes = std::ptrdiff_t{FWidth} * FChannels;
  // An axis of length one has no stride that matters (NumPy leaves any value there).
  const std::ptrdiff_t rowStride = FHeight == 1 ? rowBytes : FStrides[0];
  // For an RGB array, taking every second row still reads in place, while every second column
  // gives a pixel stride of 6 instead of 3 and forces a copy. Reversed rows have a negative stride
  // and are copied too.
  const bool pixelsPacked = FWidth == 1 || FStrides[1] == FChannels;
  const bool channelsPacked = FChannels == 1 || FStrides[2] == 1;
  if (pixelsPacked && channelsPacked && rowStride >= rowBytes) {
    return ImageView(FPixels, FWidth, FHeight, FFormat, rowStride);
  }
  if (FPacked.empty()) {
    FPacked.resize(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(FHeight));
    std::uint8_t* out = FPacked.data();
    const auto [rowStep, pixelStep, channelStep] = FStrides;
    for (int y = 0; y < FHeight; ++y) {
      // FPixels is the address of element (0, 0), wherever that lies in memory, so negative steps
      // walk backwards correctly.
      const std::uint8_t* pixel = FPixels + rowStep * y;
      for (int x = 0; x < FWidth; ++x, pixel += pixelStep) {
        for (int c = 0; c < FChannels; ++c) {
          *out++ = pixel[channelStep * c];
        }
      }
    }
  }
  return ImageView(FPacked.data(), FWidth, FHeight, FFormat);
}

}  // namespace tavoli::python
