#pragma once

// The EFD ICMS/IPI layout 3.1.2 (COD_VER 017, the months of 2023): layout 3.1.6 and the ways the
// 2023 file differs from it.

#include "efd/engine/Layout.h"

namespace efd312 {

const efd::Layout& Leiaute312();

} // namespace efd312
