#include "declarations/Exportadores.h"

#include "declarations/dief/U_ExportacaoDIEF.h"
#include "declarations/dime/U_ExportacaoDIME.h"
#include "declarations/dma/U_ExportacaoDMA.h"
#include "declarations/gia/U_ExportacaoNovaGIA.h"
#include "declarations/gia/U_ExportacaoNovaGIA0210.h"
#include "declarations/pgvat/U_ExportacaoPGVAT.h"
#include "declarations/sintegra/U_ExportacaoSintegra.h"

namespace declaracoes {

void RegistraExportadores(exportacao::Fabrica& fabrica) {
    using exportacao::Declaracao;
    fabrica.Registra(Declaracao::GIA,
                     exportacao::EntradaCampos<TF_ExportacaoNovaGIA>("TF_ExportacaoNovaGIA", &F_ExportacaoNovaGIA));
    fabrica.Registra(Declaracao::GIA0210, exportacao::EntradaCampos<TF_ExportacaoNovaGIA0210>(
                                              "TF_ExportacaoNovaGIA0210", &F_ExportacaoNovaGIA0210));
    fabrica.Registra(Declaracao::DIEF,
                     exportacao::EntradaSozinho<TF_ExportacaoDIEF>("TF_ExportacaoDIEF", &F_ExportacaoDIEF));
    fabrica.Registra(Declaracao::DMA, exportacao::EntradaCreate6<TF_ExportacaoDMA>("TF_ExportacaoDMA", &F_ExportacaoDMA));
    fabrica.Registra(Declaracao::Sintegra, exportacao::EntradaCampos<TF_ExportacaoSintegra>("TF_ExportacaoSintegra",
                                                                                            &F_ExportacaoSintegra));
    fabrica.Registra(Declaracao::DIME,
                     exportacao::EntradaCreate6<TF_ExportacaoDIME>("TF_ExportacaoDIME", &F_ExportacaoDIME));
    fabrica.Registra(Declaracao::PGVAT,
                     exportacao::EntradaCreate6<TF_ExportacaoPGVAT>("TF_ExportacaoPGVAT", &F_ExportacaoPGVAT), "01");
}

} // namespace declaracoes
