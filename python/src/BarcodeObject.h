// tavoli.Barcode: the engine's Barcode value as a read-only Python object.
#pragma once

#include <pybind11/pybind11.h>

namespace tavoli::python {

// Registers the Barcode class in `module`. The enum BarcodeFormat must be registered first.
void bindBarcode(pybind11::module_& module);

}  // namespace tavoli::python
