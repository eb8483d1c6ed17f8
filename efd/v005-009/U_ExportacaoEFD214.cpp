#include "efd/v005-009/U_ExportacaoEFD214.h"

#include "efd/v005-009/Leiautes.h"
#include "efd/v010-014/Inconsistencias.h"
#include "efd/v010-014/U_ExportacaoEFD218.h"

TF_ExportacaoEFD214* F_ExportacaoEFD214 = nullptr;

efd316::DesenhoInventario DesenhoInventario214() {
    efd316::DesenhoInventario d = DesenhoInventario218();
    // The valuation's items bare, without the blanks the later windows pad them with.
    d.valoresUnitarios = efd316::DesenhoInventario{}.valoresUnitarios;
    return d;
}

TF_ExportacaoEFD214::TF_ExportacaoEFD214(ui::Component* AOwner, int CodigoEmpresa, int IdApuracao, int geraBloco1010,
                                         text::DateTime dataInicial, text::DateTime dataFinal,
                                         const std::string& caminhoArquivo, const db::Variant& contaContabil)
    : TF_ExportacaoEFD(AOwner, efd214::Leiaute214(), "Escrituração Fiscal Digital - V. 2.0.14", "F_ExportacaoEFD214",
                       CodigoEmpresa, IdApuracao, geraBloco1010, dataInicial, dataFinal, caminhoArquivo, contaContabil,
                       DesenhoInventario214()) {
    Q_Inscricao.SQL.SetText(SqlInconsistenciasEFD010(efd214::Leiaute214()));
}

db::Variant TF_ExportacaoEFD214::getContaContabil() const {
    return Inventario->vconta_contabil;
}
