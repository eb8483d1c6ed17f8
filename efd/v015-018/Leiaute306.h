#pragma once

// The EFD ICMS/IPI layout 3.0.6 (COD_VER 015, the months of 2021): layout 3.0.8 and the ways the
// 2021 file differs from it.

#include "efd/engine/Layout.h"

namespace efd306 {

const efd::Layout& Leiaute306();

} // namespace efd306
