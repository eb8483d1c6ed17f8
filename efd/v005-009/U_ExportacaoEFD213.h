#pragma once

// The EFD ICMS/IPI exporter of layout 2.0.13 (code "008"): the 2015 window over the 2.0.13 layout,
// 835 wide, its inventory panel of the older windows (the editor box CheckBox1 sizing the window,
// no block-K lock, the grid editing by itself, a load replacing its own base date's rows).

#include "efd/v015-018/U_ExportacaoEFD316.h"

// The inventory panel of the 2014 window: 2015's, as the older windows have it.
efd316::DesenhoInventario DesenhoInventario213();

class TF_ExportacaoEFD213 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD213(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                        const db::Variant& contaContabil);

    // The editor box of this window (the panel's chkRegistroH010).
    ui::CheckBox* CheckBox1;

    // The ledger account chosen in the window (the assessment's when the clerk chose none), Null
    // when there is none; the launch stores it with the assessment.
    db::Variant getContaContabil() const;
};

// The window the workbench opened last for code "008" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD213* F_ExportacaoEFD213;
