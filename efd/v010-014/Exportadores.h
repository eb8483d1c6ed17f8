#pragma once
// The entries of the EFD exporters of 2016 to 2020 (codes "010" to "014") in the workbench's
// factory, registered when the plug-in loads beside those of 2021 on.
#include "assessment/Exportadores.h"

namespace efd::v010 {

void RegistraExportadores(exportacao::Fabrica& fabrica);

} // namespace efd::v010
