#pragma once

// The EFD ICMS/IPI layouts of 2016 to 2020, each derived from the one after it:
//   3.0.3 (COD_VER 014, 2020) from 3.0.6 (015);
//   3.0.1 (013, 2019) from 3.0.3;
//   2.0.21 (012, 2018) from 3.0.1;
//   2.0.19 (011, 2017) from 2.0.21;
//   2.0.18 (010, 2016) from 2.0.19.

#include "efd/engine/Layout.h"

namespace efd303 {
const efd::Layout& Leiaute303();
} // namespace efd303

namespace efd301 {
const efd::Layout& Leiaute301();
} // namespace efd301

namespace efd221 {
const efd::Layout& Leiaute221();
} // namespace efd221

namespace efd219 {
const efd::Layout& Leiaute219();
} // namespace efd219

namespace efd218 {
const efd::Layout& Leiaute218();
} // namespace efd218
