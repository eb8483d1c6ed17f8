#pragma once

// The EFD ICMS/IPI exporter of layout 2.0.11 (code "007"): the 2014 window over the 2.0.11 layout,
// without ledger account or status filter, its editor box leaving the grid empty until a load.

#include "efd/v015-018/U_ExportacaoEFD316.h"

// The inventory panel of the 2013 window: 2014's, without account and status, the box not loading.
efd316::DesenhoInventario DesenhoInventario211();

class TF_ExportacaoEFD211 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD211(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo);

    // The editor box of this window (the panel's chkRegistroH010).
    ui::CheckBox* CheckBox1;
};

// The window the workbench opened last for code "007" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD211* F_ExportacaoEFD211;
