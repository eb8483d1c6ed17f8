#include "efd/v015-018/Exportadores.h"

#include "efd/v015-018/U_ExportacaoEFD306.h"
#include "efd/v015-018/U_ExportacaoEFD308.h"
#include "efd/v015-018/U_ExportacaoEFD312.h"
#include "efd/v015-018/U_ExportacaoEFD316.h"

namespace efd {

void RegistraExportadores(exportacao::Fabrica& fabrica) {
    fabrica.RegistraEFD("015",
                        exportacao::EntradaEFD<TF_ExportacaoEFD306>("TF_ExportacaoEFD306", exportacao::Forma::Create8));
    fabrica.RegistraEFD("016",
                        exportacao::EntradaEFD<TF_ExportacaoEFD308>("TF_ExportacaoEFD308", exportacao::Forma::Create8));
    fabrica.RegistraEFD("017",
                        exportacao::EntradaEFD<TF_ExportacaoEFD312>("TF_ExportacaoEFD312", exportacao::Forma::Create8));
    fabrica.RegistraEFD("018",
                        exportacao::EntradaEFD<TF_ExportacaoEFD316>("TF_ExportacaoEFD316", exportacao::Forma::Create8));
}

} // namespace efd
