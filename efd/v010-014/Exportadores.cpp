#include "efd/v010-014/Exportadores.h"

#include "efd/v010-014/U_ExportacaoEFD218.h"
#include "efd/v010-014/U_ExportacaoEFD219.h"
#include "efd/v010-014/U_ExportacaoEFD221.h"
#include "efd/v010-014/U_ExportacaoEFD301.h"
#include "efd/v010-014/U_ExportacaoEFD303.h"

namespace efd::v010 {

void RegistraExportadores(exportacao::Fabrica& fabrica) {
    fabrica.RegistraEFD("010", exportacao::EntradaEFD<TF_ExportacaoEFD218>(
                                   "TF_ExportacaoEFD218", exportacao::Forma::Create8, &F_ExportacaoEFD218));
    fabrica.RegistraEFD("011", exportacao::EntradaEFD<TF_ExportacaoEFD219>(
                                   "TF_ExportacaoEFD219", exportacao::Forma::Create8, &F_ExportacaoEFD219));
    fabrica.RegistraEFD("012", exportacao::EntradaEFD<TF_ExportacaoEFD221>(
                                   "TF_ExportacaoEFD221", exportacao::Forma::Create8, &F_ExportacaoEFD221));
    fabrica.RegistraEFD("013", exportacao::EntradaEFD<TF_ExportacaoEFD301>(
                                   "TF_ExportacaoEFD301", exportacao::Forma::Create8, &F_ExportacaoEFD301));
    fabrica.RegistraEFD("014", exportacao::EntradaEFD<TF_ExportacaoEFD303>(
                                   "TF_ExportacaoEFD303", exportacao::Forma::Create8, &F_ExportacaoEFD303));
}

} // namespace efd::v010
