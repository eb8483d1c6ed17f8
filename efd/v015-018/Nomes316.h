#pragma once

// The engine's names the blocks of layout 3.1.6 declare their records with, for their sources only
// (a header of the layout's interface does not include this).

#include "efd/engine/Layout.h"
#include "efd/engine/Registro.h"
#include "platform/text/FieldFormat.h"

namespace efd316 {

using efd::Campos;
using efd::Laco;
using efd::Layout;
using efd::Passo;
using efd::Registro;
using F = text::FieldFormat;

} // namespace efd316
