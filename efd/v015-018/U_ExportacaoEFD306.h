#pragma once

// The EFD ICMS/IPI exporter of layout 3.0.6 (code "015"): the window of layout 3.1.6 over the 3.0.6
// layout.

#include "efd/v015-018/U_ExportacaoEFD316.h"

class TF_ExportacaoEFD306 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD306(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                        const db::Variant& contaContabil);
};
