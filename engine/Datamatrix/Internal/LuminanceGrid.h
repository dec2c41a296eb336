// A located symbol's modules read from the greyscale picture rather than the black matrix, for
// symbols so small and blurred that binarizing them first loses single modules.
#pragma once

#include <optional>

#include "engine/Common/BitMatrix.h"
#include "engine/Datamatrix/Internal/SymbolOutline.h"
#include "engine/LuminanceSource.h"

namespace tavoli::Datamatrix::Internal {

// The columns × rows grid between the symbol's outer corners, one bit per module (set = dark):
// the luminance at each module's centre, interpolated between the four nearest pixels, is dark
// when below its own threshold, mostly the mean of the module and its eight neighbours and in
// part the midpoint between the border's dark modules and its light ones. Blur greys a lone
// module towards its surroundings but leaves it darker (or lighter) than they are, which a
// threshold shared by the whole symbol does not see. nullopt when a module centre
// lies outside the picture or the border's dark modules are not darker than its light ones.
[[nodiscard]] std::optional<Common::TBitMatrix> sampleLuminanceGrid(const TLuminanceSource& source,
                                                                    const TOutlineCorners& corners,
                                                                    int columns, int rows);

}  // namespace tavoli::Datamatrix::Internal
