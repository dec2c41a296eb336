#include "engine/QrCode/Internal/FinderPatternInfo.h"
