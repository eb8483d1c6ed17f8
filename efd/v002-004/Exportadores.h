#pragma once
// The entry of the EFD exporter of 2011 (code "004") in the workbench's factory, registered when the
// plug-in loads beside those of 2012 on.
#include "assessment/Exportadores.h"

namespace efd::v002 {

void RegistraExportadores(exportacao::Fabrica& fabrica);

} // namespace efd::v002
