// The engine's grid sampler under the name its callers may also use.
#pragma once

#include "engine/Common/GridSampler.h"

namespace tavoli {

// There is one sampling strategy and it holds no state, so the default sampler is the common
// one itself rather than an object chosen at run time.
using TDefaultGridSampler = Common::TGridSampler;

}  // namespace tavoli
