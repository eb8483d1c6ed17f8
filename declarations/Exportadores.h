#pragma once
// The declaration exporters' entries in the workbench's factory, registered when the plug-in loads.
#include "assessment/Exportadores.h"

namespace declaracoes {

void RegistraExportadores(exportacao::Fabrica& fabrica);

} // namespace declaracoes
