// A NumPy array handed to the reader: its pixels read in place when the engine's view can
// describe them, packed into a copy when it cannot.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <pybind11/numpy.h>
#include <tavoli/ImageView.h>

namespace tavoli::python {

// How the three or four bytes of a colour pixel are ordered; grey arrays ignore it.
enum class ChannelOrder : std::uint8_t { RGB, BGR };

// One uint8 array of shape (h, w), (h, w, 1), (h, w, 3) or (h, w, 4), any strides, checked and
// described for one read. Holds a reference to the array, so the pixels stay alive while it
// lives; the caller must not write to the array during a read. Built with the GIL held;
// view() needs no GIL. Not for use from several threads at once.
class ArrayImage {
 public:
  // Throws pybind11::type_error when `array` is not a NumPy array of uint8, and
  // pybind11::value_error for any other shape. A picture with a zero side, a side above the
  // engine's limit or more than `maxPixels` pixels is accepted and described as nothing to read.
  ArrayImage(pybind11::object array, ChannelOrder order, std::int64_t maxPixels);

  ArrayImage(const ArrayImage&) = delete;
  ArrayImage& operator=(const ArrayImage&) = delete;

  // The pixels as the engine's view: the array's own memory when its rows are positive strides
  // apart, each row's pixels packed (pixel stride equal to the channel count) with channels one
  // byte apart; otherwise a packed copy made on the first call. nullopt when there is nothing to
  // read (see the constructor). The view is valid while this object lives.
  [[nodiscard]] std::optional<ImageView> view();

  // True iff view() had to copy the pixels (known after the first view()).
  [[nodiscard]] bool copied() const noexcept { return !FPacked.empty(); }

 private:
  pybind11::array FArray;
  const std::uint8_t* FPixels = nullptr;
  int FWidth = 0;
  int FHeight = 0;
  int FChannels = 1;
  // Byte distances between rows, pixels and channels, as NumPy gives them (any sign).
  std::array<std::ptrdiff_t, 3> FStrides{};
  PixelFormat FFormat = PixelFormat::Gray8;
  bool FReadable = false;
  std::vector<std::uint8_t> FPacked;
};

}  // namespace tavoli::python
