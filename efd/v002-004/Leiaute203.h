#pragma once

// The EFD ICMS/IPI layout 2.0.3 (COD_VER 004, 2011), derived from 2.0.4B (005): one file for the
// companies of the window's list (scratch key 1). Its record tree, blocks, steps and slots are
// 005's; its record sources are its own, over the raw notes and items of the period.

#include "efd/engine/Layout.h"

namespace efd203 {

const efd::Layout& Leiaute203();

} // namespace efd203
