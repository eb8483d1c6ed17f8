#pragma once

// The EFD ICMS/IPI exporter of layout 2.0.14 (code "009"): the window of layout 3.1.6 over the 2.0.14
// layout, with 2.0.18's inventory panel, its valuation's items bare.

#include "efd/v015-018/U_ExportacaoEFD316.h"

// The inventory panel of the 2015 window: 2016's, its valuation's items bare.
efd316::DesenhoInventario DesenhoInventario214();

class TF_ExportacaoEFD214 : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD214(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                        text::DateTime dataInicial, text::DateTime dataFinal, const std::string& caminhoArquivo,
                        const db::Variant& contaContabil);

    // Shown when the assessment asks for block K ("Gerar Bloco K" of the workbench), which the 2015
    // file does not carry.
    ui::Label* lblBlocoK;

    // The ledger account chosen in the window (the assessment's when the clerk chose none), Null
    // when there is none; the launch stores it with the assessment.
    db::Variant getContaContabil() const;
};

// What the 2015 window says when its assessment asks for block K.
inline constexpr const char* kSemBlocoK2015 =
    "O bloco K entrará em vigor na EFD a partir de 2016: o arquivo de 2015 não traz o bloco K.";

// The window the workbench opened last for code "009" (the factory keeps it here while it is shown).
extern TF_ExportacaoEFD214* F_ExportacaoEFD214;
