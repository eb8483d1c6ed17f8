#pragma once

// The EFD ICMS/IPI exporter of layout 3.0.1 (code "013"): the window of layout 3.1.6 over the 3.0.1
// layout.

#include "efd/v015-018/U_ExportacaoEFD316.h"

// The 3.0.1 window's inventory panel: 3.0.3's without the grid's kind of stock and third party, its
// columns as wide as set (2.0.21 and 2.0.19 show it as it is).
efd316::DesenhoInventario DesenhoInventario301();

class TF_ExportacaoEFD301 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD301(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                        const db::Variant& contaContabil);
};

// The window the workbench opened last for code "013" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD301* F_ExportacaoEFD301;
