#pragma once

// The EFD ICMS/IPI exporters of layouts 2.0.9B (code "006") and 2.0.4B (code "005"): the 2013 window
// over their layouts, started with six arguments (no record-1010 flag, no ledger account), its
// inventory panel without the valuation basis and the price table.

#include "efd/v015-018/U_ExportacaoEFD316.h"

// The inventory panel of the 2012 windows: 2013's without the valuation basis.
efd316::DesenhoInventario DesenhoInventario209B();

// Shown by the 2.0.9B window after a generated file's report: record 1010 is filled in the
// validator.
extern const char* const kLembrete1010;

class TF_ExportacaoEFD209B : public TF_ExportacaoEFD {
public:
    TF_ExportacaoEFD209B(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, text::DateTime dataInicial,
                         text::DateTime dataFinal, const std::string& caminhoArquivo);

    // The editor box of this window (the panel's chkRegistroH010).
    ui::CheckBox* CheckBox1;

protected:
    // The window of another layout, with its caption and form name (and its own inventory panel).
    TF_ExportacaoEFD209B(ui::Component* AOwner, const efd::Layout& leiaute, const std::string& caption,
                         const std::string& formName, int CodigoEmpresa, int IdApuracao, text::DateTime dataInicial,
                         text::DateTime dataFinal, const std::string& caminhoArquivo,
                         const efd316::DesenhoInventario& inventario = DesenhoInventario209B());
};

// Layout 2.0.4B: the 2.0.9B window over its own layout, without the reminder of record 1010.
class TF_ExportacaoEFD204B : public TF_ExportacaoEFD209B {
public:
    TF_ExportacaoEFD204B(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, text::DateTime dataInicial,
                         text::DateTime dataFinal, const std::string& caminhoArquivo);
};

// The windows the workbench opened last for codes "006" and "005" (the factory keeps them here while
// they are shown).
extern TF_ExportacaoEFD209B* F_ExportacaoEFD209B;
extern TF_ExportacaoEFD204B* F_ExportacaoEFD204B;
