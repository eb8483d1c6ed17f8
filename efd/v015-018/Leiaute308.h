#pragma once

// The EFD ICMS/IPI layout 3.0.8 (COD_VER 016, the months of 2022): layout 3.1.2 and the ways the
// 2022 file differs from it.

#include "efd/engine/Layout.h"

namespace efd308 {

const efd::Layout& Leiaute308();

} // namespace efd308
