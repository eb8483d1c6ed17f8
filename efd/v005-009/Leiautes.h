#pragma once

// The EFD ICMS/IPI layouts of 2011 to 2015, each derived from the one after it:
//   2.0.14 (COD_VER 009, 2015) from 2.0.18 (010, 2016);
//   2.0.13 (008, 2014) from 2.0.14;
//   2.0.11 (007, 2013) from 2.0.13.
//   2.0.13 (008, 2014) from 2.0.14.
//   2.0.9B (006, July to December 2012) from 2.0.11;
//   2.0.4B (005, January to June 2012) from 2.0.9B.

#include "efd/engine/Layout.h"

namespace efd214 {
const efd::Layout& Leiaute214();
} // namespace efd214

namespace efd213 {
const efd::Layout& Leiaute213();
} // namespace efd213

namespace efd211 {
const efd::Layout& Leiaute211();
} // namespace efd211
namespace efd209B {
const efd::Layout& Leiaute209B();
} // namespace efd209B

namespace efd204B {
const efd::Layout& Leiaute204B();
} // namespace efd204B
