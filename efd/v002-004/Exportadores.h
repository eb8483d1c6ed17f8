#pragma once
// The entries of the EFD exporters of 2011, 2010 and 2009 (codes "004", "003" and "002") in the
// workbench's factory, registered when the plug-in loads beside those of 2012 on.
#include "assessment/Exportadores.h"

namespace efd::v002 {

void RegistraExportadores(exportacao::Fabrica& fabrica);

} // namespace efd::v002
