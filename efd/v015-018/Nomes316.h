#pragma once

// The engine's names the blocks of layout 3.1.6 declare their records with, for their sources only
// (a header of the layout's interface does not include this).

#include "efd/engine/Layout.h"
#include "efd/engine/Registro.h"
#include "platform/text/FieldFormat.h"

// Of a document line's company `e` (norda_fis.empresa): its assessment books the purchases' rate
// differences itself, by its DIFAL entries (gera_ajuste_difal_e110) or by entries paid outside the
// assessment (gera_extra_apuracao_difal_e110), so E110 takes them from E111 and not from the
// documents' C197 and D197 lines, which then inform them as other values.
#define DIFAL_PELA_APURACAO                                                                              \
    "(coalesce(e.gera_ajuste_difal_e110, 0) = 1 OR coalesce(e.gera_extra_apuracao_difal_e110, 0) = 1)"   \
    " AS difal_pela_apuracao"

namespace efd316 {

using efd::Campos;
using efd::Laco;
using efd::Layout;
using efd::Passo;
using efd::Registro;
using F = text::FieldFormat;

} // namespace efd316
