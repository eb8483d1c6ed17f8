#include "declarations/Exportadores.h"

#include "declarations/gia/U_ExportacaoNovaGIA.h"

namespace declaracoes {

void RegistraExportadores(exportacao::Fabrica& fabrica) {
    using exportacao::Declaracao;
    fabrica.Registra(Declaracao::GIA,
                     exportacao::EntradaCampos<TF_ExportacaoNovaGIA>("TF_ExportacaoNovaGIA", &F_ExportacaoNovaGIA));
}

} // namespace declaracoes
