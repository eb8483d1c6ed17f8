#include "efd/v002-004/Exportadores.h"

#include "efd/v002-004/U_ExportacaoEFD.h"
#include "efd/v002-004/U_ExportacaoEFD202.h"
#include "efd/v002-004/U_ExportacaoEFD203.h"

namespace efd::v002 {

void RegistraExportadores(exportacao::Fabrica& fabrica) {
    // Created with the workbench as owner and started through GerenciarExportacaoEFD, which shows it.
    fabrica.RegistraEFD("004", exportacao::EntradaEFD<TF_ExportacaoEFD203>(
                                   "TF_ExportacaoEFD203", exportacao::Forma::Gerenciar, &F_ExportacaoEFD203));
    fabrica.RegistraEFD("003", exportacao::EntradaEFD<efd003::TF_ExportacaoEFD>(
                                   "TF_ExportacaoEFD", exportacao::Forma::Gerenciar, &efd003::F_ExportacaoEFD));
    fabrica.RegistraEFD("002", exportacao::EntradaEFD<TF_ExportacaoEFD202>(
                                   "TF_ExportacaoEFD202", exportacao::Forma::Gerenciar, &F_ExportacaoEFD202));
}

} // namespace efd::v002
