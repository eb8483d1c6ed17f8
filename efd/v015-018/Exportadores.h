#pragma once
// The EFD exporters' entries in the workbench's factory, registered when the plug-in loads.
#include "assessment/Exportadores.h"

namespace efd {

void RegistraExportadores(exportacao::Fabrica& fabrica);

} // namespace efd
