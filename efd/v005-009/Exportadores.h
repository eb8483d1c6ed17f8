#pragma once
// The entries of the EFD exporters of 2011 to 2015 (codes "005" to "009") in the workbench's
// factory, registered when the plug-in loads beside those of 2016 on.
#include "assessment/Exportadores.h"

namespace efd::v005 {

void RegistraExportadores(exportacao::Fabrica& fabrica);

} // namespace efd::v005
