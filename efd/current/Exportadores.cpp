#include "efd/current/Exportadores.h"

#include "efd/current/U_ExportacaoEFD316.h"

namespace efd {

void RegistraExportadores(exportacao::Fabrica& fabrica) {
    fabrica.RegistraEFD("018",
                        exportacao::EntradaEFD<TF_ExportacaoEFD316>("TF_ExportacaoEFD316", exportacao::Forma::Create8));
}

} // namespace efd
