#include "efd/v005-009/Exportadores.h"

#include "efd/v005-009/U_ExportacaoEFD211.h"
#include "efd/v005-009/U_ExportacaoEFD213.h"
#include "efd/v005-009/U_ExportacaoEFD209B.h"
#include "efd/v005-009/U_ExportacaoEFD214.h"

namespace efd::v005 {

void RegistraExportadores(exportacao::Fabrica& fabrica) {
    fabrica.RegistraEFD("009", exportacao::EntradaEFD<TF_ExportacaoEFD214>(
                                   "TF_ExportacaoEFD214", exportacao::Forma::Create8, &F_ExportacaoEFD214));
    fabrica.RegistraEFD("008", exportacao::EntradaEFD<TF_ExportacaoEFD213>(
                                   "TF_ExportacaoEFD213", exportacao::Forma::Create8, &F_ExportacaoEFD213));
    fabrica.RegistraEFD("007", exportacao::EntradaEFD<TF_ExportacaoEFD211>(
                                   "TF_ExportacaoEFD211", exportacao::Forma::Create7, &F_ExportacaoEFD211));
    fabrica.RegistraEFD("006", exportacao::EntradaEFD<TF_ExportacaoEFD209B>(
                                   "TF_ExportacaoEFD209B", exportacao::Forma::Create6, &F_ExportacaoEFD209B));
    fabrica.RegistraEFD("005", exportacao::EntradaEFD<TF_ExportacaoEFD204B>(
                                   "TF_ExportacaoEFD204B", exportacao::Forma::Create6, &F_ExportacaoEFD204B));
}

} // namespace efd::v005
