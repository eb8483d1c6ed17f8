#pragma once

// The EFD ICMS/IPI exporter of layout 3.0.3 (code "014"): the window of layout 3.1.6 over the 3.0.3
// layout.

#include "efd/v015-018/U_ExportacaoEFD316.h"

// The 3.0.3 window's inventory panel: the valuation's items padded with blanks as the window shows
// them, the grid's columns sharing its width.
efd316::DesenhoInventario DesenhoInventario303();

class TF_ExportacaoEFD303 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD303(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                        const db::Variant& contaContabil);
};

// The window the workbench opened last for code "014" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD303* F_ExportacaoEFD303;
