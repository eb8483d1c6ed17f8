#pragma once

// The EFD ICMS/IPI exporter of layout 2.0.18 (code "010"): the window of layout 3.1.6 over the 2.0.18
// layout.

#include "efd/v015-018/U_ExportacaoEFD316.h"

// The 2.0.18 window's inventory panel: 3.0.1's, locked by the assessment's block K.
efd316::DesenhoInventario DesenhoInventario218();

class TF_ExportacaoEFD218 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD218(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                        const db::Variant& contaContabil);
};

// The window the workbench opened last for code "010" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD218* F_ExportacaoEFD218;
