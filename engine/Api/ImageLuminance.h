// The greyscale view of a caller's picture.
#pragma once

#include "engine/LuminanceSource.h"
#include "tavoli/ImageView.h"

namespace tavoli::Api {

// A tightly packed grey picture is read where it lies (the caller keeps it alive while the
// source is used); any other layout is converted once into a grey array the source owns, with
// the weights the engine uses for its own bitmaps. REQUIRES: a non-empty image.
[[nodiscard]] TLuminanceSourcePtr luminanceSourceFor(const ImageView& image);

}  // namespace tavoli::Api
