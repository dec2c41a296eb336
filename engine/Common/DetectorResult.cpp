#include "engine/Common/DetectorResult.h"
